// Carving records and texts from the space, and giving them back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
    EXPECT_EQ(ref.offset, static_cast<std::uint32_t>(text - SpaceBase));
    Ref<char> none = nullptr;
    EXPECT_EQ(none.offset, 0u);
    EXPECT_EQ(static_cast<char *>(none), nullptr);
    EXPECT_DEATH(Ref<char>{const_cast<char *>("outside")}, "outside the space");
}

}  // namespace
