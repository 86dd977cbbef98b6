// DOS paths on a Windows host: a drive letter is that drive unless POSTPEAK_DRIVE_X maps it, the
// host's names ignore case by themselves, and mappings may be Windows paths of any length.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/files/dos_path.h"
#include "host/files/files_read.h"
#include "host/files/record_file.h"
#include "host/files/text_file.h"
#include "support/fixture.h"
#include "support/host_calls.h"
#include "support/test_helpers.h"

namespace {

namespace fs = std::filesystem;
using test_helpers::EnvSetting;

std::string Backslashed(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(fs::u8path(a), fs::u8path(b), error);
}

TEST(DosPathWin32, AnUnmappedDriveIsTheHostsOwn) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "pod/status.dat", "s");
    std::string tree = dir.path();  // e.g. C:\users\...\postpeak-123
    ASSERT_EQ(tree[1], ':');
    std::string variable = std::string("POSTPEAK_DRIVE_") + tree[0];
    EnvSetting unmapped(variable.c_str(), nullptr);

    std::string hostPath;
    ASSERT_EQ(host::HostPathOf(Backslashed(tree) + "\\POD\\STATUS.DAT", hostPath), 0);
    EXPECT_TRUE(SameFile(hostPath, dir / "pod/status.dat")) << hostPath;
    host::RecordFile records;
    EXPECT_EQ(host::OpenRecordFile(records, Backslashed(tree) + "\\POD\\STATUS.DAT", 1), 0);
    EXPECT_EQ(host::OpenRecordFile(records, Backslashed(tree) + "\\POD\\NONE.DAT", 1), 2);
    EXPECT_EQ(host::OpenRecordFile(records, Backslashed(tree) + "\\NONE\\STATUS.DAT", 1), 3);

    char free = fixture::FreeDriveLetter();
    if (free == 0) GTEST_SKIP() << "every drive letter from Q to Y is taken on this host";
    std::string freeVariable = std::string("POSTPEAK_DRIVE_") + free;
    EnvSetting none(freeVariable.c_str(), nullptr);
    EXPECT_EQ(host::HostPathOf(std::string(1, free) + ":\\POD\\STATUS.DAT", hostPath), 15);
    EXPECT_EQ(host::OpenRecordFile(records, std::string(1, free) + ":\\STATUS.DAT", 1), 15);
}

// A mapping as a sysop writes it on Windows, with backslashes, a trailing one, a name beyond
// ASCII and a length beyond MAX_PATH; the DOS names in capitals find the files as they are.
TEST(DosPathWin32, MappedDrivesTakeWindowsPaths) {
    fixture::TempDir dir;
    std::string drive = Backslashed(dir.path()) + "\\J\xC3\xB6rg's BBS";
    ASSERT_TRUE(fixture::MakeLongDirectory(drive));
    while (drive.size() < 280) {
        drive += "\\emulator drives";
        ASSERT_TRUE(fixture::MakeLongDirectory(drive)) << drive;
    }
    ASSERT_TRUE(fixture::MakeLongDirectory(drive + "\\pod"));
    std::string status = drive + "\\pod\\status.dat";
    ASSERT_TRUE(fixture::WriteLongFile(status, "record"));

    for (const std::string& mapping : {drive, drive + "\\"}) {
        SCOPED_TRACE(mapping);
        EnvSetting driveC("POSTPEAK_DRIVE_C", mapping);
        host::ForgetFilesRead();  // as a new run, which may replace the bulletin read before
        host::RecordFile records;
        ASSERT_EQ(host::OpenRecordFile(records, "C:\\POD\\STATUS.DAT", 6), 0);
        uint8_t record[6] = {};
        EXPECT_EQ(host::ReadRecord(records, record), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 6), "record");
        EXPECT_EQ(host::CloseRecordFile(records), 0);

        host::TextFile bulletin;  // created beside it and put in place through the long path
        ASSERT_EQ(host::CreateTextReplacing(bulletin, "C:/Pod/Bulletin.Txt"), 0);
        ASSERT_EQ(host::WriteTextLine(bulletin, "top"), 0);
        ASSERT_EQ(host::CloseText(bulletin), 0);
        host::TextFile reading;
        ASSERT_EQ(host::OpenTextForReading(reading, "C:\\POD\\BULLETIN.TXT",
                                           host::FileKinds::RegularOnly),
                  0);
        std::string line;
        EXPECT_EQ(host::ReadTextLine(reading, line, 80, host::LineEnds::Dos), 0);
        EXPECT_EQ(line, "top");
    }
}

}  // namespace
