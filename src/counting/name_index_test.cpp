#include "counting/name_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bbsdata/base_table.h"
#include "support/slot_names.h"

namespace {

using slot_names::CurrentCounts;
using slot_names::ExpectedCounts;
using slot_names::NameSlots;

TEST(NameIndex, CountsEverySlotOfTheSameBytesAndNoOther) {
    const std::string name64(64, 'N');
    // Names alike in length and in their first and last eight bytes, which the index's key
    // holds, differ in the middle: at the one byte that 17 leave out, or further in.
    const std::string alikeA = "Sysop Corner A Chat Room";
    const std::string alikeB = "Sysop Corner B Chat Room";
    const std::string middle1 = "Trading 1 Echo Q";
    const std::string middle2 = "Trading 2 Echo Q";
    const std::string past16a = "Trading Z1 Echo Q";
    const std::string past16b = "Trading Z2 Echo Q";
    NameSlots({"General", "General", "general", "General ", "", "   Message X", name64, "A", "AB",
               "Chat", "Chit", alikeA, alikeB, middle1, middle2, past16a, past16b});
    name_index::BuildNameIndex();
    struct NameCase {
        const char* what;
        std::string name;
        std::map<std::string, int> posts;  // by slot name
    };
    const NameCase cases[] = {
        {"two slots of one name", "General", {{"General", 1}}},
        {"case matters", "general", {{"general", 1}}},
        {"a trailing blank matters", "General ", {{"General ", 1}}},
        {"empty name", "", {{"", 1}}},
        {"64 characters", name64, {{name64, 1}}},
        {"longer than 64 matches no slot", name64 + "x", {}},
        {"one character", "A", {{"A", 1}}},
        {"two characters", "AB", {{"AB", 1}}},
        {"four characters, one differs", "Chit", {{"Chit", 1}}},
        {"alike but in the middle", alikeB, {{alikeB, 1}}},
        {"16 characters, the middle differs", middle2, {{middle2, 1}}},
        {"17 characters, the one byte past the key differs", past16b, {{past16b, 1}}},
        {"a prefix is not the name", "Genera", {}},
        {"every empty slot", base_table::kNotDefinedName, {{base_table::kNotDefinedName, 1}}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        slot_names::ResetCounts();
        name_index::CountName(c.name);
        EXPECT_EQ(CurrentCounts(), ExpectedCounts(c.posts)) << "counted at once";
        // Noted three times, the posts reach the slots only when they are added.
        slot_names::ResetCounts();
        for (int i = 0; i < 3; ++i) name_index::NotePost(c.name);
        EXPECT_EQ(CurrentCounts(), ExpectedCounts({})) << "noted";
        name_index::AddNotedPosts();
        std::map<std::string, int> thrice;
        for (const auto& [name, posts] : c.posts) thrice[name] = 3 * posts;
        EXPECT_EQ(CurrentCounts(), ExpectedCounts(thrice)) << "noted, then added";
        name_index::AddNotedPosts();
        EXPECT_EQ(CurrentCounts(), ExpectedCounts(thrice)) << "added only once";
    }
}

TEST(NameIndex, NotedPostsAddInThirtyTwoBitsAndBeforeARebuild) {
    NameSlots({"General", "Chat"});
    name_index::BuildNameIndex();
    base_table::Slot(1).postCount = -1;  // 0xFFFFFFFF
    name_index::NotePost("General");
    name_index::NotePost("General");
    name_index::AddNotedPosts();
    EXPECT_EQ(base_table::Slot(1).postCount, 1);

    // Posts noted by the old names still count when the names change and the index is rebuilt.
    name_index::NotePost("Chat");
    base_table::Slot(2).name = "Files";
    name_index::BuildNameIndex();
    name_index::NotePost("Chat");
    name_index::AddNotedPosts();
    EXPECT_EQ(base_table::Slot(2).postCount, 1);
}

TEST(NameIndex, CountsByTheNamesOfItsLastBuild) {
    NameSlots({"General", "Chat"});
    name_index::BuildNameIndex();
    // A slot renamed after the build still counts by its old name, from the index's own copy.
    base_table::Slot(1).name = "Renamed";
    name_index::CountName("Renamed");
    name_index::CountName("General");
    EXPECT_EQ(base_table::Slot(1).postCount, 1);

    name_index::BuildNameIndex();
    name_index::CountName("Renamed");
    name_index::CountName("General");
    EXPECT_EQ(base_table::Slot(1).postCount, 2);
    EXPECT_EQ(base_table::Slot(2).postCount, 0);
}

}  // namespace
