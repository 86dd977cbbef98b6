#include "host/files/listed_names.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixture.h"
#include "support/posix_only.h"

namespace {

// Names that differ in the case of a-z, names with bytes beyond a-z, and enough others that
// their table has probes to follow.
class ListedNamesTest : public ::testing::Test {
  protected:
    ListedNamesTest() {
        for (const char* name :
             {"sysop1.log", "Board.dat", "board.dat", "BOARD.DaT", "x\x82.log", "Mixed_9.TXT",
              "only.txt", "Letters_Of_A_Name_Too_Long.txt", "LETTERS_OF_A_NAME_TOO_LONG.TXT"}) {
            fixture::WriteFile(dir_ / name, name);
        }
        for (int i = 0; i < 500; ++i) fixture::WriteFile(dir_ / ("msg" + std::to_string(i)), "");
        host::ForgetListings();
    }
    ~ListedNamesTest() override { host::ForgetListings(); }

    fixture::TempDir dir_;
};

TEST_F(ListedNamesTest, FindsTheEntryByTheRulesOfTheDosPathLayer) {
    POSTPEAK_SKIP_ON_WINDOWS("names told apart by case, and names that are no UTF-8");
    struct NameCase {
        const char* what;
        std::string name;
        std::string entry;  // empty: none
    };
    const NameCase cases[] = {
        {"another case", "SYSOP1.LOG", "sysop1.log"},
        {"the name as listed", "board.dat", "board.dat"},
        {"several match: the first in sorted order", "BOARD.DAT", "BOARD.DaT"},
        {"digits and signs as they are", "mixed_9.txt", "Mixed_9.TXT"},
        {"bytes beyond a-z are not folded", "X\x90.LOG", ""},
        {"the same bytes beyond a-z", "X\x82.LOG", "x\x82.log"},
        {"one of many", "MSG499", "msg499"},
        // Names of more letters than the listing packs are kept, and found, as they are.
        {"a name of many letters", "letters_of_a_name_too_long.TXT",
         "LETTERS_OF_A_NAME_TOO_LONG.TXT"},
        {"a name of many letters as listed", "Letters_Of_A_Name_Too_Long.txt",
         "Letters_Of_A_Name_Too_Long.txt"},
        {"no such name", "SYSOP2.LOG", ""},
        {"a longer name", "ONLY.TXTX", ""},
        {"empty", "", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host::ListedEntry(dir_.path(), c.name), c.entry);
    }
}

TEST_F(ListedNamesTest, ListsADirectoryOnceARun) {
    EXPECT_EQ(host::ListedEntry(dir_.path(), "SYSOP2.LOG"), "");
    // Made after the listing: not seen until the listings are forgotten.
    fixture::WriteFile(dir_ / "sysop2.log", "new");
    EXPECT_EQ(host::ListedEntry(dir_.path(), "SYSOP2.LOG"), "");
    host::ForgetListings();
    EXPECT_EQ(host::ListedEntry(dir_.path(), "SYSOP2.LOG"), "sysop2.log");
}

TEST_F(ListedNamesTest, ADirectoryThatCannotBeListedHasNoEntries) {
    EXPECT_EQ(host::ListedEntry(dir_ / "none", "SYSOP1.LOG"), "");
    EXPECT_EQ(host::ListedEntry(dir_ / "only.txt", "X"), "");
}

}  // namespace
