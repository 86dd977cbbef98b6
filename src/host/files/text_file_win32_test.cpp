// Text files on Windows: a bulletin's lines end in CR LF as they are written, the bulletin takes
// its temporary's name in place of the old one, and DOS's NUL device keeps nothing.
#include "host/files/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/files/files_read.h"
#include "support/fixture.h"

namespace {

// The names in a directory as the standard library lists them.
std::vector<std::string> NativeNames(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(FileIoWin32, TextLinesEndInCrLfAsWritten) {
    fixture::TempDir dir;
    host::TextFile text;  // a bulletin's lines end in CR LF, not CR CR LF
    ASSERT_EQ(host::CreateTextReplacing(text, dir / "OUT.TXT"), 0);
    ASSERT_EQ(host::WriteTextLine(text, "one"), 0);
    ASSERT_EQ(host::WriteTextLine(text, "two"), 0);
    ASSERT_EQ(host::CloseText(text), 0);
    EXPECT_EQ(fixture::ReadFile(dir / "OUT.TXT"), "one\r\ntwo\r\n");
}

// Windows has no files without a name (file_io_win32_test.cpp): the bulletin is written under a
// temporary name beside the old one, which then takes the old one's place in one step; two
// nightly runs in a row replace each other's bulletin and leave no temporary.
TEST(FileIoWin32, TheBulletinTakesItsTemporarysNameAndReplacesTheOld) {
    host::ForgetFilesRead();  // files of other tests, whose numbers may come again
    fixture::TempDir dir;
    for (const char* run : {"first", "second"}) {
        host::TextFile text;
        ASSERT_EQ(host::CreateTextReplacing(text, dir / "BULLETIN.TXT"), 0) << run;
        EXPECT_EQ(text.replacement.way, host::ReplacedOutput::Way::Named);
        ASSERT_EQ(host::WriteTextBytes(text, run), 0);
        ASSERT_EQ(host::FlushText(text), 0);
        EXPECT_EQ(NativeNames(dir.path()).size(), std::string(run) == "first" ? 1u : 2u);
        ASSERT_EQ(host::CloseText(text), 0) << run;
        EXPECT_EQ(fixture::ReadFile(dir / "BULLETIN.TXT"), run);
        EXPECT_EQ(NativeNames(dir.path()), std::vector<std::string>{"BULLETIN.TXT"});
    }
}

// DOS's NUL, in a folder of Windows's own, takes the bulletin and keeps nothing, as inside the
// emulator: no file, and never Windows's own device of that name.
TEST(FileIoWin32, TheNulDeviceTakesTheBulletinAndKeepsNothing) {
    fixture::TempDir dir;
    host::TextFile text;
    ASSERT_EQ(host::CreateTextReplacing(text, dir / "NUL"), 0);
    EXPECT_TRUE(text.discarded);
    EXPECT_EQ(text.replacement.way, host::ReplacedOutput::Way::None);
    ASSERT_EQ(host::WriteTextLine(text, "nowhere"), 0);
    ASSERT_EQ(host::CloseText(text), 0);
    EXPECT_TRUE(NativeNames(dir.path()).empty());
}

}  // namespace
