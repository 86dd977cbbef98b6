/*
 * Tests the filling of the base table against board files written to a temporary directory, and
 * the removal of colour codes on its own. The fixture points the node status path at that
 * directory; a test then applies configuration lines, writes records, runs the fill and inspects
 * the slots. Settings, table and open file are globals shared by the tests, so each test sets up
 * what it depends on.
 */
#include "bbsdata/base_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbsdata/node_status.h"
#include "run/config.h"
#include "support/fixture.h"
#include "support/run_error.h"

namespace {

using base_table::Slot;

// Gives each test default settings and a board file path inside its own temporary directory. The
// path is in upper case while WriteBoards creates the file in lower case, so a fill that succeeds
// also shows that the lookup ignores case.
class BaseTableTest : public ::testing::Test {
  protected:
    BaseTableTest() {
        config::SetDefaultSettings();
        node_status::BoardFilePath = dir_ / "MBOARDS.DAT";
    }
    // The outcome is dropped because a test whose fill failed may leave no file open.
    ~BaseTableTest() override { host::CloseRecordFile(base_table::BoardFile); }

    void Configure(const std::vector<std::string>& lines) {
        // Starting from the defaults keeps the lines of one table case from leaking into the next.
        config::SetDefaultSettings();
        for (const std::string& line : lines) config::ApplyConfigurationLine(line);
    }
    void WriteBoards(const std::string& bytes) { fixture::WriteFile(dir_ / "mboards.dat", bytes); }
    // Slots that hold no board, as the fill leaves them.
    void ExpectEmptyFrom(int first) {
        for (int i = first; i <= base_table::kBaseSlots; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Slot(i).name, base_table::kNotDefinedName);
            EXPECT_EQ(Slot(i).areaKind, 0);
            EXPECT_EQ(Slot(i).postCount, 0);
            // An empty slot still carries its record number, which tells a reset slot from one
            // that was never touched.
            EXPECT_EQ(Slot(i).recordNumber, i - 1);
        }
    }

    fixture::TempDir dir_;
};

TEST_F(BaseTableTest, SelectsBoardsByKindLevelAndFlag) {
    // A board is given as name, kind, flag letter and level. Most cases differ from an accepted
    // board in one point, so a failure tells which test went wrong.
    struct SelectCase {
        const char* what;
        std::vector<std::string> config;
        fixture::Board board;
        bool selected;
    };
    const SelectCase cases[] = {
        {"local", {"USELOCAL"}, {"B", 1, '@', 0}, true},
        {"echo", {"USEECHO"}, {"B", 2, '@', 0}, true},
        {"net", {"USENET"}, {"B", 3, '@', 0}, true},
        {"group", {"USEGROUP"}, {"B", 4, '@', 0}, true},
        {"kind not enabled", {"USEECHO", "USENET", "USEGROUP"}, {"B", 1, '@', 0}, false},
        {"no kind enabled", {}, {"B", 2, '@', 0}, false},
        {"kind 0", {"USELOCAL", "USEECHO", "USENET", "USEGROUP"}, {"B", 0, '@', 0}, false},
        {"kind 5", {"USELOCAL", "USEECHO", "USENET", "USEGROUP"}, {"B", 5, '@', 0}, false},
        {"level 0, TOPSL 0", {"USEECHO"}, {"B", 2, '@', 0}, true},
        {"level 1, TOPSL 0", {"USEECHO"}, {"B", 2, '@', 1}, false},
        {"level equal to TOPSL", {"USEECHO", "TOPSL 50"}, {"B", 2, '@', 50}, true},
        {"negative TOPSL", {"USEECHO", "TOPSL -1"}, {"B", 2, '@', 0}, false},
        {"TOPSL 255", {"USEECHO", "TOPSL 255"}, {"B", 2, '@', 255}, true},
        {"TOPSL 254", {"USEECHO", "TOPSL 254"}, {"B", 2, '@', 255}, false},
        {"level is unsigned", {"USEECHO", "TOPSL 100"}, {"B", 2, '@', 200}, false},
        {"TOPSL above 255", {"USEECHO", "TOPSL 30000"}, {"B", 2, '@', 200}, true},
        {"letter not in the set", {"USEECHO"}, {"B", 2, 'A', 0}, false},
        {"letter added", {"USEECHO", "USEFLAG A"}, {"B", 2, 'A', 0}, true},
        {"lower-case letter", {"USEECHO", "USEFLAG A"}, {"B", 2, 'a', 0}, false},
        {"NOGLOBALFLAG", {"USEECHO", "NOGLOBALFLAG"}, {"B", 2, '@', 0}, false},
        {"NOGLOBALFLAG keeps others",
         {"USEECHO", "NOGLOBALFLAG", "USEFLAG Z"},
         {"B", 2, 'Z', 0},
         true},
        {"letter past the set's range", {"USEECHO"}, {"B", 2, '`', 0}, false},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(c.config);
        // The file holds a single record, so slot 1 alone shows whether the board was selected.
        WriteBoards(fixture::BoardFile({c.board}));
        base_table::FillBaseTable();
        if (c.selected) {
            EXPECT_EQ(Slot(1).name, "B");
            EXPECT_EQ(Slot(1).areaKind, c.board.areaKind);
            EXPECT_EQ(Slot(1).recordNumber, 0);
        } else {
            ExpectEmptyFrom(1);
        }
    }
}

TEST_F(BaseTableTest, SlotIStandsForRecordIMinusOne) {
    Configure({"USEECHO", "USELOCAL"});
    // The colour byte is kept in a string of its own: written as "\x031Gen", the escape would take
    // in the digit 1 as well.
    const std::string c = "\x03";
    WriteBoards(fixture::BoardFile({
        {c + "1Gen" + c + "2eral", 2, '@', 0},
        {"Hidden", 2, 'A', 0},
        {"General", 1, '@', 0},  // the same name once the colour codes are gone
        {base_table::kNotDefinedName, 2, '@', 0},
    }));
    // A table left over from before is set back, counts included.
    for (int i = 1; i <= base_table::kBaseSlots; ++i) Slot(i) = BaseSlot{"old", 99, 3, 7};

    base_table::FillBaseTable();
    EXPECT_EQ(Slot(1).name, "General");
    EXPECT_EQ(Slot(1).areaKind, 2);
    EXPECT_EQ(Slot(1).recordNumber, 0);
    EXPECT_EQ(Slot(1).postCount, 0);
    // The board with flag letter A is turned away but keeps its place: the third record still goes
    // to slot 3 instead of moving up.
    EXPECT_EQ(Slot(2).name, base_table::kNotDefinedName);
    EXPECT_EQ(Slot(2).areaKind, 0);
    EXPECT_EQ(Slot(2).recordNumber, 1);
    EXPECT_EQ(Slot(3).name, "General");
    EXPECT_EQ(Slot(3).areaKind, 1);
    EXPECT_EQ(Slot(3).recordNumber, 2);
    EXPECT_EQ(Slot(4).name, base_table::kNotDefinedName);  // filled like any other board
    // The name equals that of an empty slot here, so only the kind shows that a board was stored.
    EXPECT_EQ(Slot(4).areaKind, 2);
    ExpectEmptyFrom(5);

    // The file stays open for the ranking.
    int32_t records = 0;
    EXPECT_EQ(host::RecordCount(base_table::BoardFile, records), 0);
    EXPECT_EQ(records, 4);
}

TEST_F(BaseTableTest, ReadsWholeRecordsOnly) {
    Configure({"USEECHO"});
    const std::string one = fixture::BoardRecord({"One", 2, '@', 0});
    const std::string two = fixture::BoardRecord({"Two", 2, '@', 0});
    struct SizeCase {
        const char* what;
        std::string bytes;
        int filled;
    };
    // A record has 505 bytes. 504 bytes are one short of a record, and 505 + 495 = 1000 bytes hold
    // one whole record with a rest that must be ignored.
    const SizeCase cases[] = {
        {"empty file", "", 0},
        {"less than a record", one.substr(0, 504), 0},
        {"a record and a part", one + two.substr(0, 495), 1},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBoards(c.bytes);
        base_table::FillBaseTable();
        if (c.filled == 1) {
            EXPECT_EQ(Slot(1).name, "One");
        }
        // With nothing filled the check starts at slot 1, with one board at slot 2, so a partial
        // record that got through would show.
        ExpectEmptyFrom(c.filled + 1);
    }
}

TEST_F(BaseTableTest, OnlyTheFirst301RecordsAreRead) {
    Configure({"USEECHO"});
    std::vector<fixture::Board> boards;
    // 310 boards are nine more than the table has slots; reading on past slot 301 would write
    // outside the array.
    for (int k = 1; k <= 310; ++k) boards.push_back({"B" + std::to_string(k), 2, '@', 0});
    WriteBoards(fixture::BoardFile(boards));
    base_table::FillBaseTable();
    for (int i = 1; i <= base_table::kBaseSlots; ++i) {
        ASSERT_EQ(Slot(i).name, "B" + std::to_string(i));
        ASSERT_EQ(Slot(i).recordNumber, i - 1);
    }
    int32_t records = 0;
    EXPECT_EQ(host::RecordCount(base_table::BoardFile, records), 0);
    // The count describes the file and not the table, so it stays 310 although only 301 records
    // were read.
    EXPECT_EQ(records, 310);
}

TEST_F(BaseTableTest, ADamagedNameLengthStopsAtTheField) {
    Configure({"USEECHO"});
    std::string record = fixture::BoardRecord({std::string(64, 'N'), 2, '@', 0});
    // The length byte claims 200 characters where the field holds 64. The name takes up bytes 0 to
    // 64 of the record and the kind is byte 65, so a length of 65 or more would run into it.
    record[0] = static_cast<char>(200);
    WriteBoards(record);
    base_table::FillBaseTable();
    EXPECT_EQ(Slot(1).name, std::string(64, 'N'));  // not the kind byte after it
    EXPECT_EQ(Slot(1).areaKind, 2);
}

TEST_F(BaseTableTest, FailuresOfTheBoardFileEndTheRun) {
    // The codes tell apart a missing file (2), a missing directory (3) and a path that is itself a
    // directory (5).
    const std::pair<std::string, int> cases[] = {
        {dir_ / "MISSING.DAT", 2},
        {dir_ / "NONE/MBOARDS.DAT", 3},
        {dir_.path(), 5},
    };
    for (const auto& [path, code] : cases) {
        SCOPED_TRACE(path);
        node_status::BoardFilePath = path;
        try {
            base_table::FillBaseTable();
            // Reached only if the fill returns normally; without it a fill that raised nothing
            // would pass unnoticed.
            ADD_FAILURE() << "no RunError";
        } catch (const RunError& error) {
            EXPECT_EQ(error.code, code);
        }
    }
}

TEST(StripColourCodes, RemovesEachByte3AndTheCharacterAfterIt) {
    const std::string c = "\x03";
    // In the case with four colour bytes between A and B, the first removal at index 1 takes two
    // of them and the second takes the other two, which leaves "AB".
    const std::pair<std::string, std::string> cases[] = {
        {"General", "General"},
        {c + "4Gen" + c + "1eral", "General"},
        {c + "1" + c + "2", ""},  // codes only
        {"AB" + c, "AB"},         // a byte 3 at the end goes alone
        {c + c + "AB", "AB"},     // the second byte 3 is the first one's colour character
        {c + c + c + "AB", "B"},  // ... and the third starts a code of its own
        {"A" + c + c + c + c + "B", "AB"},
        {"", ""},
    };
    for (const auto& [text, stripped] : cases) {
        EXPECT_EQ(base_table::StripColourCodes(text), stripped) << text;
    }
}

}  // namespace
