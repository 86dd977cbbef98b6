#include "bulletin/bulletin_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "bbsdata/base_table.h"
#include "bbsdata/node_status.h"
#include "host/files/files_read.h"
#include "run/config.h"
#include "support/fixed_clock.h"
#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/run_error.h"

namespace {

const std::string kPrevious = "previous bulletin\r\n";

std::set<std::string> Entries(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Two echo boards in dir's MBOARDS.DAT, the table filled from it, the first board with posts,
// and a previous bulletin TOP.BBS beside it.
void PrepareRun(const fixture::TempDir& dir) {
    host::ForgetFilesRead();  // as at the start of a run
    config::SetDefaultSettings();
    config::Settings.USEECHO = true;
    config::Settings.OUTPUTFILE = dir / "TOP.BBS";
    fixture::WriteFile(dir / "MBOARDS.DAT", fixture::BoardFile({{"General"}, {"Tech"}}));
    fixture::WriteFile(dir / "TOP.BBS", kPrevious);
    node_status::BoardFilePath = dir / "MBOARDS.DAT";
    base_table::FillBaseTable();
    base_table::Slot(1).postCount = 3;
}

}  // namespace

TEST(WriteBulletin, BoardFileGoneKeepsThePreviousBulletin) {
    // Under wine (and Windows before 10), a file removed while open keeps its name until closed.
    POSTPEAK_SKIP_ON_WINDOWS("a file removed while the program holds it open to be gone");
    fixture::TempDir dir;
    PrepareRun(dir);
    std::filesystem::remove(dir / "MBOARDS.DAT");

    int code = 0;
    try {
        bulletin_writer::WriteBulletin();
    } catch (const RunError& error) {
        code = error.code;
    }
    EXPECT_EQ(code, 2);
    // The half-written bulletin went with its temporary file; callers still get the last one.
    EXPECT_EQ(fixture::ReadFile(dir / "TOP.BBS"), kPrevious);
    EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"TOP.BBS"});
}

// The date line follows the clock of the run, not the release date or anything fixed.
TEST(WriteBulletin, DateLineTellsTheClock) {
    fixture::TempDir dir;
    PrepareRun(dir);
    config::Settings.USEDATE = true;
    config::Settings.USETIME = true;
    SetFixedClock({2024, 2, 29, 4, 23, 59, 58, 0});
    bulletin_writer::WriteBulletin();
    SetFixedClock({1994, 10, 10, 1, 9, 5, 7, 0});

    // Line 3, under the rule line and the title.
    std::string bulletin = fixture::ReadFile(dir / "TOP.BBS");
    size_t start = bulletin.find("\r\n", bulletin.find("\r\n") + 2) + 2;
    EXPECT_EQ(bulletin.substr(start, bulletin.find("\r\n", start) - start),
              "~*\x03"
              "1As Of Thursday February 29, 2024 at 23:59:58");
}
