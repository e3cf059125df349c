// Carving records and texts from the space, and giving them back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "support/space.h"

namespace {

struct Wide {
    char c;
    double d;
    void *p;
};

// Records keep their alignment and come zero-filled, texts are copies, and
// nothing carved earlier moves or changes as the space grows, a block of a
// megabyte among the carvings. What was released comes back zero-filled.
TEST(Space, CarvedRecordsAndTextsStayWhereTheyAre) {
    std::size_t mark = SpaceMark();
    std::vector<std::pair<char *, std::string>> texts;
    std::vector<Wide *> records;
    for (int i = 0; i < 20000; ++i) {
        std::string text = "line " + std::to_string(i);
        if (i == 5000) text = std::string(std::size_t{1} << 20, 'x');
        char *copy = SpaceText(text.data(), text.size());
        ASSERT_NE(copy, nullptr);
        texts.emplace_back(copy, text);
        Wide *record = SpaceRecord<Wide>();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record) % alignof(Wide), 0u);
        EXPECT_EQ(record->c, 0);
        EXPECT_EQ(record->p, nullptr);
        record->c = static_cast<char>(i);
        record->p = copy;
        records.push_back(record);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(std::string(texts[i].first), texts[i].second);
        EXPECT_EQ(records[i]->c, static_cast<char>(i));
        EXPECT_EQ(records[i]->p, texts[i].first);
    }
    SpaceRelease(mark);
    EXPECT_EQ(SpaceMark(), mark);
    Wide *again = SpaceRecord<Wide>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->p, nullptr);
    SpaceRelease(mark);
}

// A Ref keeps a place of the space as its offset, and null as 0.
TEST(Space, RefsStandForPlaces) {
    char *text = SpaceText("abc", 3);
    ASSERT_NE(text, nullptr);
    Ref<char> ref = text;
    EXPECT_EQ(static_cast<char *>(ref), text);
    EXPECT_EQ(ref.offset, static_cast<std::uint32_t>(text - Space.base));
    Ref<char> none = nullptr;
    EXPECT_EQ(none.offset, 0u);
    EXPECT_EQ(static_cast<char *>(none), nullptr);
    EXPECT_DEATH(Ref<char>{const_cast<char *>("outside")}, "outside the space");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// In an AddressSanitizer build what SpaceRelease gave back is poisoned: a
// read through a Ref to a released record is reported. Carved anew, the
// place reads as any other carving.
TEST(Space, AReadThroughAStaleRefIsReported) {
    if (!kSanitized) GTEST_SKIP() << "only an AddressSanitizer build poisons what is released";
    std::size_t mark = SpaceMark();
    Ref<Wide> stale = SpaceRecord<Wide>();
    ASSERT_NE(stale.get(), nullptr);
    stale->c = 'x';
    SpaceRelease(mark);
    EXPECT_DEATH(
        {
            volatile char c = stale->c;
            (void)c;
        },
        "AddressSanitizer: use-after-poison");
    Wide *again = SpaceRecord<Wide>();
    ASSERT_EQ(again, stale.get());
    EXPECT_EQ(again->c, 0);
    SpaceRelease(mark);
}

// Where the system allows less address space than 4 GiB, the space is
// smaller: a small file is read as ever, and one whose records do not fit
// is refused as out of memory, with nothing printed of it.
TEST(Space, ASmallerAddressSpaceGivesASmallerSpace) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers need more address space than the limit";
    harness::ScratchDir dir;
    const std::string small = dir / "small.cfg", large = dir / "large.cfg";
    const std::string head = "[menu]\r\n\tA\tAlpha\r\n[file=X]\r\n";
    harness::WriteBytes(small, head + "A\tFILES=30\r\n");
    std::string lines;
    for (int i = 0; i < 10000000; ++i) lines += "A\tx\r\n";  // 60 MB, far more in records
    harness::WriteBytes(large, head + lines);
    harness::Setup limited;
    limited.addressSpaceLimit = 300L << 20;

    harness::Outcome read = harness::Run({BOOTMIX, "-C" + small, "show", "Alpha"}, "", "", {}, limited);
    EXPECT_EQ(read.output, "[file=X]\nFILES=30\n");
    EXPECT_EQ(read.errors, "");
    EXPECT_EQ(read.exitCode, 0);

    harness::Outcome refused = harness::Run({BOOTMIX, "-C" + large, "show", "Alpha"}, "", "", {}, limited);
    EXPECT_EQ(refused.output, "");
    EXPECT_TRUE(refused.errors == "Bootmix: out of memory\n" ||
                refused.errors == "Bootmix: can't read '" + large + "': Cannot allocate memory\n")
        << refused.errors;
    EXPECT_EQ(refused.exitCode, 1);
}

}  // namespace
