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
    // Names alike in length, head and tail, where the index's hash looks, differ in the middle.
    const std::string alikeA = "Sysop Corner A Chat Room";
    const std::string alikeB = "Sysop Corner B Chat Room";
    NameSlots({"General", "General", "general", "General ", "", "   Message X", name64, "A", "AB",
               "Chat", "Chit", alikeA, alikeB});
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
        {"a prefix is not the name", "Genera", {}},
        {"every empty slot", base_table::kNotDefinedName, {{base_table::kNotDefinedName, 1}}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        slot_names::ResetCounts();
        name_index::CountName(c.name);
        EXPECT_EQ(CurrentCounts(), ExpectedCounts(c.posts));
    }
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
