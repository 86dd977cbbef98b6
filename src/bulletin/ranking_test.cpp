/*
 * Runs RankBases on the global BaseTable and checks the slot order it leaves, its screen line and
 * its failure. The board file holds zero bytes: only its record count matters, since that sets how
 * many neighbouring pairs are compared. Prepare must come first, to open the file and refill the
 * slots; Order then reads the slots back.
 */
#include "bulletin/ranking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbsdata/base_table.h"
#include "support/console.h"
#include "support/fixture.h"
#include "support/run_error.h"

namespace {

using base_table::Slot;

// Slots as the fill leaves them, each named after its record, with the counts given for the first
// slots. The board file that the ranking measures is opened on a file of records records.
class RankingTest : public ::testing::Test {
  protected:
    RankingTest() { console::SetupConsole(); }
    // This body runs before dir_ is destroyed, so the board file is closed while its directory
    // still exists.
    ~RankingTest() override { host::CloseRecordFile(base_table::BoardFile); }

    void Prepare(int records, const std::vector<int32_t>& counts) {
        fixture::WriteFile(dir_ / "MBOARDS.DAT",
                           std::string(base_table::kBoardRecordSize * records, '\0'));
        ASSERT_EQ(host::OpenRecordFile(base_table::BoardFile, dir_ / "MBOARDS.DAT",
                                       base_table::kBoardRecordSize),
                  0);
        // All 301 slots are refilled, so no count or order survives from an earlier case. Slot 6,
        // for example, becomes B5 with area kind 2 and record number 5.
        for (int i = 1; i <= base_table::kBaseSlots; ++i) {
            size_t at = static_cast<size_t>(i - 1);
            Slot(i) = BaseSlot{"B" + std::to_string(i - 1), at < counts.size() ? counts[at] : 0,
                               static_cast<uint8_t>(1 + (i - 1) % 4), i - 1};
        }
    }

    // The record numbers of the slots from 1 on, after checking that every slot moved whole.
    std::vector<int32_t> Order(size_t slots, const std::vector<int32_t>& counts) {
        std::vector<int32_t> order;
        for (int i = 1; i <= static_cast<int>(slots); ++i) {
            const BaseSlot& slot = Slot(i);
            // The record number travels with its slot and tells what the other fields must be; a
            // swap of the counts alone would fail here.
            size_t record = static_cast<size_t>(slot.recordNumber);
            EXPECT_EQ(slot.name, "B" + std::to_string(record));
            EXPECT_EQ(slot.areaKind, 1 + record % 4);
            EXPECT_EQ(slot.postCount, record < counts.size() ? counts[record] : 0);
            order.push_back(slot.recordNumber);
        }
        return order;
    }

    fixture::TempDir dir_;
};

TEST_F(RankingTest, OrdersByCountHighestFirstKeepingBoardOrderAmongEquals) {
    struct RankCase {
        const char* what;
        int records;
        std::vector<int32_t> counts;  // of slots 1, 2, ...
        std::vector<int32_t> order;   // record numbers of slots 1, 2, ... afterwards
    };
    // With N of 2 only pairs (1, 2) and (2, 3) are compared: 1, 2, 9 becomes 2, 9, 1 in the first
    // pass and 9, 2, 1 in the second, while the 10 stays in slot 4.
    const RankCase cases[] = {
        {"example", 4, {0, 5, 5, 2}, {1, 2, 3, 0}},
        {"ties in board order", 6, {3, 7, 3, 7, 3, 7}, {1, 3, 5, 0, 2, 4}},
        {"all equal", 3, {4, 4, 4}, {0, 1, 2}},
        {"N of 0 compares nothing", 0, {0, 9, 8}, {0, 1, 2}},
        {"N of 1 compares slots 1 and 2 only", 1, {1, 9, 8}, {1, 0, 2}},
        {"N of 2: slot 3 takes part, slot 4 not", 2, {1, 2, 9, 10}, {2, 1, 0, 3}},
        {"counts beyond 16 bits", 3, {2, 65537, 100000}, {2, 1, 0}},
        {"signed comparison", 2, {-5, 3}, {1, 2, 0}},  // the empty slot 3 rises above -5
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.records, c.counts);
        ranking::RankBases();
        EXPECT_EQ(Order(c.order.size(), c.counts), c.order);
    }
}

TEST_F(RankingTest, ABoardFileOfMoreThan301RecordsRanksAll301Slots) {
    // Both sizes give 300 pairs; 400 records would reach past slot 301 without the cap.
    for (int records : {301, 400}) {
        SCOPED_TRACE(records);
        std::vector<int32_t> counts;  // rising, so that every slot has to travel
        // The highest count starts last and rises one slot a pass, so the sort needs 300 passes
        // with exchanges and one without.
        for (int i = 1; i <= base_table::kBaseSlots; ++i) counts.push_back(i);
        Prepare(records, counts);
        ranking::RankBases();
        std::vector<int32_t> reversed;
        for (int record = base_table::kBaseSlots - 1; record >= 0; --record)
            reversed.push_back(record);
        EXPECT_EQ(Order(base_table::kBaseSlots, counts), reversed);
    }
}

TEST_F(RankingTest, WritesItsLineInYellow) {
    Prepare(0, {});
    ranking::RankBases();
    const std::string line = "[> Sorting message bases by number of posts.";
    // ScreenCharAt counts rows and columns from 1, Cells from 0.
    for (size_t i = 0; i < line.size(); ++i) {
        EXPECT_EQ(console::ScreenCharAt(1, static_cast<int>(i + 1)), static_cast<uint8_t>(line[i]));
        EXPECT_EQ(console::Cells()[0][i].foreground, 14);
    }
    EXPECT_EQ(console::CursorRow(), 2);
}

TEST_F(RankingTest, ABoardFileThatCannotBeMeasuredEndsTheRun) {
    Prepare(2, {1, 2});
    host::CloseRecordFile(base_table::BoardFile);
    try {
        ranking::RankBases();
        // Without this, a ranking that returned normally would pass the test.
        ADD_FAILURE() << "no RunError";
    } catch (const RunError& error) {
        EXPECT_EQ(error.code, 103);  // file not open
    }
}

}  // namespace
