#include "support/textmemo.h"

#include <cstring>

namespace {

// A text as the memo keeps it: its characters, the rest of 16 bytes NUL.
struct Key {
    std::uint64_t words[2];
};

// False for a text too long to be kept.
bool KeyOf(const char *text, Key *key) {
    char bytes[sizeof(Key)] = {};
    for (std::size_t length = 0; text[length] != '\0'; ++length) {
        if (length == TextMemoLongest) return false;
        bytes[length] = text[length];
    }
    std::memcpy(key->words, bytes, sizeof bytes);
    return true;
}

// The entry that holds the key, or the empty one where it would go.
const TextMemoEntry *Place(const TextMemo *memo, const Key &key) {
    std::uint64_t hash = (key.words[0] ^ (key.words[1] * 0x9E3779B97F4A7C15u)) * 0xFF51AFD7ED558CCDu;
    for (std::size_t at = hash >> (64 - TextMemoBits);; at = (at + 1) & (TextMemoSize - 1)) {
        const TextMemoEntry *entry = &memo->entries[at];
        if (entry->round != memo->round || (entry->text[0] == key.words[0] && entry->text[1] == key.words[1]))
            return entry;
    }
}

}  // namespace

void TextMemoClear(TextMemo *memo) {
    // Entries of the rounds before are empty; when the rounds have come
    // full circle, the table is emptied outright.
    if (++memo->round == 0) {
        std::memset(memo->entries, 0, sizeof memo->entries);
        memo->round = 1;
    }
    memo->kept = 0;
}

bool TextMemoFind(const TextMemo *memo, const char *text, std::int16_t *value) {
    Key key;
    if (memo->round == 0 || !KeyOf(text, &key)) return false;
    const TextMemoEntry *entry = Place(memo, key);
    if (entry->round != memo->round) return false;
    *value = entry->value;
    return true;
}

void TextMemoKeep(TextMemo *memo, const char *text, std::int16_t value) {
    Key key;
    if (memo->round == 0 || memo->kept >= TextMemoSize / 2 || !KeyOf(text, &key)) return;
    auto *entry = const_cast<TextMemoEntry *>(Place(memo, key));
    if (entry->round != memo->round) ++memo->kept;
    entry->text[0] = key.words[0];
    entry->text[1] = key.words[1];
    entry->value = value;
    entry->round = memo->round;
}
