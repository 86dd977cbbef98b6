#include "host/files/log_append.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "host/files/files_read.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

// Files that other tests read are no concern of these; their inode numbers may come again.
class LogAppend : public ::testing::Test {
  protected:
    LogAppend() { host::ForgetFilesRead(); }
};

TEST_F(LogAppend, TheEntryTakesTheEndOfFileMarksPlace) {
    struct AppendCase {
        const char* what;
        std::string before;
        std::string after;
    };
    const std::string early = "x\x1a" + std::string(200, 'y');
    const AppendCase cases[] = {
        {"no mark", "abc\r\n", "abc\r\nnew\r\n"},
        {"mark at the end", "abc\r\n\x1a", "abc\r\nnew\r\n"},
        {"cut at the first mark of the tail",
         "ab\x1a"
         "cd\x1a",
         "abnew\r\n"},
        {"mark before the last 128 bytes stays", early, early + "new\r\n"},
        {"a mark alone", "\x1a", "new\r\n"},
    };
    fixture::TempDir dir;
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::WriteFile(dir / "log.txt", c.before);
        ASSERT_EQ(host::AppendToLog(dir / "log.txt", "HEADER\r\n", "new\r\n"), 0);
        EXPECT_EQ(fixture::ReadFile(dir / "log.txt"), c.after);
    }
}

// The header goes only into a log that is made, and the log is made with it, so that no run finds
// a log that another run is making empty; an empty log that is there (a sysop's touch, a log
// rotated by truncation) gets the entry alone.
TEST_F(LogAppend, OnlyAMadeLogGetsTheHeader) {
    fixture::TempDir dir;
    ASSERT_EQ(host::AppendToLog(dir / "new.log", "HEADER\r\n", "one\r\n"), 0);
    ASSERT_EQ(host::AppendToLog(dir / "new.log", "HEADER\r\n", "two\r\n"), 0);
    EXPECT_EQ(fixture::ReadFile(dir / "new.log"), "HEADER\r\none\r\ntwo\r\n");
    fixture::WriteFile(dir / "empty.log", "");
    ASSERT_EQ(host::AppendToLog(dir / "empty.log", "HEADER\r\n", "one\r\n"), 0);
    EXPECT_EQ(fixture::ReadFile(dir / "empty.log"), "one\r\n");
    // Nothing is left of the making but the log.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST_F(LogAppend, WhatIsNoRegularFileIsRefused) {
    fixture::TempDir dir;
    fixture::MakeDirectories(dir / "log.dir");
    EXPECT_EQ(host::AppendToLog(dir / "log.dir", "H", "e"), 5);
    EXPECT_EQ(host::AppendToLog(dir / "none/x.log", "H", "e"), 3);
#ifdef _WIN32  // no device of Windows's own is reached: a DOS device name is refused
    EXPECT_EQ(host::AppendToLog(dir / "COM1", "H", "e"), 5);
#else
    fs::create_symlink("/dev/null", dir / "null.log");
    EXPECT_EQ(host::AppendToLog(dir / "null.log", "H", "e"), 5);
#endif
    EXPECT_TRUE(fs::is_empty(dir / "log.dir"));
}

}  // namespace
