// Carving records and texts from the blocks of a document.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/blocks.h"

namespace {

struct Wide {
    char c;
    double d;
    void *p;
};

// Records keep their alignment and come zero-filled, texts are copies, and
// nothing carved earlier moves or changes as later carvings fill block
// after block, one larger than a block among them.
TEST(Blocks, CarvedRecordsAndTextsStayWhereTheyAre) {
    Blocks blocks;
    std::vector<std::pair<char *, std::string>> texts;
    std::vector<Wide *> records;
    for (int i = 0; i < 20000; ++i) {
        std::string text = "line " + std::to_string(i);
        if (i == 5000) text = std::string(3 * BlockSizeFirst, 'x');
        char *copy = BlocksText(&blocks, text.data(), text.size());
        ASSERT_NE(copy, nullptr);
        texts.emplace_back(copy, text);
        Wide *record = BlocksRecord<Wide>(&blocks);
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
    BlocksRelease(&blocks);
    EXPECT_EQ(blocks.last, nullptr);
    EXPECT_NE(BlocksText(&blocks, "again", 5), nullptr);  // the chain starts anew
    BlocksRelease(&blocks);
}

}  // namespace
