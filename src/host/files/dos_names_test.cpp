// DOS names beyond ASCII and DOS device names on the host, the same on both hosts: a name in code
// page 437 is found under its UTF-8 spelling too (the raw bytes first where the host's names are
// bytes), and a device name is never a host file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/files/dos_device.h"
#include "host/files/dos_path.h"
#include "host/files/failure_note.h"
#include "host/files/files_read.h"
#include "host/files/listed_names.h"
#include "host/files/log_append.h"
#include "host/files/record_file.h"
#include "host/files/text_file.h"
#include "host/os/host_path.h"
#include "host/screen/cp437.h"
#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/test_helpers.h"

namespace {

namespace fs = std::filesystem;
using test_helpers::EnvSetting;

// The UTF-8 name a newer emulator gives the host folder of a DOS name.
std::string Utf8Name(const std::string& dosName) {
    std::string name;
    for (char c : dosName) {
        name += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c)
                                                     : std::string(host::Cp437Glyph(c));
    }
    return name;
}

class DosNamesTest : public ::testing::Test {
  protected:
    DosNamesTest() : driveC_("POSTPEAK_DRIVE_C", dir_.path()) {
        host::ForgetListings();
        host::ForgetFilesRead();
    }

    // A directory of the drive under a name in UTF-8, holding STATUS.DAT.
    void MakeFolder(const std::string& utf8Name, const std::string& record) const {
        fixture::WriteFile(dir_ / "made/STATUS.DAT", record);
        fs::rename(fs::u8path(dir_ / "made"), fs::u8path(dir_ / utf8Name));
    }

    std::string Record(const std::string& dosPath) const {
        host::RecordFile records;
        if (host::OpenRecordFile(records, dosPath, 1) != 0)
            return "(" + host::LastFailure().reason + ")";
        uint8_t byte = 0;
        EXPECT_EQ(host::ReadRecord(records, &byte), 0);
        EXPECT_EQ(host::CloseRecordFile(records), 0);
        return std::string(1, static_cast<char>(byte));
    }

    fixture::TempDir dir_;
    EnvSetting driveC_;
};

// N\x99DE2 is NÖDE2, found as the emulator keeps it, its a-z in any case; the other letters keep
// their case as ever, and a name the drive lacks is 3.
TEST_F(DosNamesTest, ACodePage437NameFindsItsUtf8Folder) {
    MakeFolder(Utf8Name("N\x99"
                        "DE2"),
               "2");
    EXPECT_EQ(Record("C:\\N\x99"
                     "DE2\\STATUS.DAT"),
              "2");
    EXPECT_EQ(Record("C:\\n\x99"
                     "de2\\status.dat"),
              "2");
    // Named as a new file would be, by its bytes where the host's names are bytes; Windows's own
    // names ignore the case of Ö too.
    EXPECT_EQ(Record("C:\\N\x94"
                     "DE2\\STATUS.DAT"),
              host::HostNamesAreBytes() ? "(no directory N\x94"
                                          "DE2)"
                                        : "2");
    host::DosDirectory logs;
    std::string name;
    ASSERT_EQ(host::EnterDirectoryOf(logs,
                                     "C:\\N\x99"
                                     "DE2\\STATUS.DAT",
                                     name),
              0);
    host::file_io::Handle handle = host::file_io::kNoHandle;
    std::string hostPath;
    EXPECT_EQ(host::OpenEntry(logs, name, handle, hostPath), 0);
    host::file_io::LetGo(handle);
}

// Where a host's names are bytes, a folder of the DOS name's own bytes comes first.
TEST_F(DosNamesTest, TheRawBytesWinOverTheUtf8Spelling) {
    POSTPEAK_SKIP_ON_WINDOWS("names that are not UTF-8");
    MakeFolder(Utf8Name("N\x99"
                        "DE2"),
               "u");
    MakeFolder(
        "n\x99"
        "de2",
        "r");
    EXPECT_EQ(Record("C:\\N\x99"
                     "DE2\\STATUS.DAT"),
              "r");
    host::ForgetListings();
    MakeFolder(
        "N\x99"
        "DE2",
        "R");
    EXPECT_EQ(Record("C:\\N\x99"
                     "DE2\\STATUS.DAT"),
              "R");
}

// Two DOS names that differ in a letter beyond ASCII are two files, each written and read again.
TEST_F(DosNamesTest, DistinctDosNamesAreDistinctFiles) {
    for (const char* name : {"C:\\T\x94P.ASC", "C:\\T\x81P.ASC", "C:\\T\x94P.ASC"}) {
        host::ForgetFilesRead();
        host::TextFile bulletin;
        ASSERT_EQ(host::CreateTextReplacing(bulletin, name), 0) << name;
        ASSERT_EQ(host::WriteTextLine(bulletin, name), 0);
        ASSERT_EQ(host::CloseText(bulletin), 0);
    }
    for (const char* name : {"C:\\T\x94P.ASC", "C:\\T\x81P.ASC"}) {
        host::TextFile reading;
        ASSERT_EQ(host::OpenTextForReading(reading, name, host::FileKinds::RegularOnly), 0);
        std::string line;
        EXPECT_EQ(host::ReadTextLine(reading, line, 80, host::LineEnds::Dos), 0);
        EXPECT_EQ(line, name);
        EXPECT_EQ(host::CloseText(reading), 0);
    }
}

// The bulletin and RUNERROR.LOG under a device name: NUL takes the bulletin and keeps nothing, the
// other devices are no file; a directory that is missing or is a device name is no directory,
// however the host names its folders.
TEST_F(DosNamesTest, ADeviceNameIsNeverAHostFile) {
    fixture::MakeDirectoryAsNamed(dir_ / "CON");
    const struct {
        const char* dosPath;
        int bulletin;  // what CreateTextReplacing gives
        int log;       // what AppendToLog gives
        const char* reason;
    } cases[] = {
        {"C:\\NUL.ASC", 0, 0, ""},
        {"C:\\nul", 0, 0, ""},
        {"C:\\COM1.ASC", 5, 5, "a DOS device name"},
        {"C:\\aux", 5, 5, "a DOS device name"},
        {"C:\\CON", 5, 5, "a DOS device name"},
        {"C:\\LPT1.TXT", 5, 5, "a DOS device name"},
        {"C:\\NOSUCH\\NUL.ASC", 3, 3, "no directory NOSUCH"},
        {"C:\\CON\\TOP.ASC", 3, 3, "CON is a DOS device name"},
        {"C:\\AUX.DAT\\TOP.ASC", 3, 3, "AUX.DAT is a DOS device name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dosPath);
        host::ForgetFilesRead();
        host::TextFile bulletin;
        ASSERT_EQ(host::CreateTextReplacing(bulletin, c.dosPath), c.bulletin);
        if (c.bulletin == 0) {
            EXPECT_TRUE(bulletin.discarded);
            EXPECT_EQ(host::WriteTextLine(bulletin, "top"), 0);
            EXPECT_EQ(host::CloseText(bulletin), 0);
        } else {
            EXPECT_EQ(host::LastFailure().reason, c.reason);
        }
        EXPECT_EQ(host::AppendToLog(c.dosPath, "header\r\n", "entry\r\n"), c.log);
        if (c.log != 0) {
            EXPECT_EQ(host::LastFailure().reason, c.reason);
        }
        EXPECT_EQ(fixture::NamesIn(dir_.path()), std::vector<std::string>{"CON"});
        EXPECT_TRUE(fixture::NamesIn(dir_ / "CON").empty());
    }
}

}  // namespace
