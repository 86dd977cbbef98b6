/*
 * Checks how a day number becomes a log's file name, and that ScanNodeLogs counts posts by the
 * slot names in force when it starts.
 */
#include "counting/log_scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "bbsdata/base_table.h"
#include "bbsdata/node_status.h"
#include "counting/name_index.h"
#include "run/config.h"
#include "support/console.h"
#include "support/fixture.h"
#include "support/slot_names.h"

namespace {

TEST(LogFileName, DayZeroHasNoNumber) {
    EXPECT_EQ(log_scanner::LogFileName(0), "SYSOP.LOG");
    EXPECT_EQ(log_scanner::LogFileName(1), "SYSOP1.LOG");
    EXPECT_EQ(log_scanner::LogFileName(12), "SYSOP12.LOG");
    EXPECT_EQ(log_scanner::LogFileName(255), "SYSOP255.LOG");
}

TEST(ScanNodeLogs, CountsByTheSlotNamesAsTheScanFindsThem) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "SYSOP.LOG", fixture::DosLines({fixture::PostLine("Chat")}));
    fixture::WriteFile(dir / "SYSOP1.LOG",
                       fixture::DosLines({fixture::PostLine("Chat"), fixture::PostLine("Old")}));
    console::SetupConsole();
    config::SetDefaultSettings();
    config::Settings.LASTLOG = 1;
    node_status::NodeNumber = 1;
    // The scan appends each log name directly to the directory, so the separator must be there.
    node_status::LogDirectory = dir.path() + "/";

    // An index built from other names before the scan must not be the one it counts by.
    slot_names::NameSlots({"Old", "Chat"});
    // This index has Chat in slot 2, but the renaming below moves it to slot 1. The scan has to
    // rebuild the index to credit both Chat posts there; Old no longer names a slot, so its post
    // counts nowhere.
    name_index::BuildNameIndex();
    base_table::Slot(1).name = "Chat";
    base_table::Slot(2).name = "Files";
    log_scanner::ScanNodeLogs();
    EXPECT_EQ(slot_names::CurrentCounts(), slot_names::ExpectedCounts({{"Chat", 2}}));
    EXPECT_EQ(log_scanner::LogsDone, 2);
}

}  // namespace
