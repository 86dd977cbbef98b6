#include "host/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/listed_names.h"
#include "host/record_file.h"
#include "host/text_file.h"
#include "support/fixture.h"
#include "support/test_helpers.h"

namespace {

namespace fs = std::filesystem;

using test_helpers::EnvSetting;

class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string& path) : old_(fs::current_path()) {
        fs::current_path(path);
    }
    ~WorkingDirectory() { fs::current_path(old_); }

  private:
    fs::path old_;
};

std::string Backslashed(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// A BBS tree as a Linux copy of a DOS drive leaves it: every name in lower case, plus a few names
// that differ only in case.
class DosPathTest : public ::testing::Test {
  protected:
    DosPathTest()
        : driveC_("POSTPEAK_DRIVE_C", (dir_ / "c").c_str()),
          driveD_("POSTPEAK_DRIVE_D", nullptr),
          driveE_("POSTPEAK_DRIVE_E", "") {
        host::ForgetListings();
        fixture::WriteFile(dir_ / "c/pod/data/status.dat", "s");
        // Its DOS path C:\POD\DATA\AAA... is exactly 79 characters long.
        fixture::WriteFile(dir_ / ("c/pod/data/" + std::string(67, 'a')), "long");
        fixture::WriteFile(dir_ / "c/mixed/Board.dat", "B");
        fixture::WriteFile(dir_ / "c/mixed/board.dat", "b");
        fixture::WriteFile(dir_ / "c/Twin/x.dat", "T");
        fixture::MakeDirectories(dir_ / "c/twin");
    }

    fixture::TempDir dir_;
    EnvSetting driveC_;
    EnvSetting driveD_;
    EnvSetting driveE_;
};

struct PathCase {
    const char* what;
    std::string dosPath;   // "<tmp>" stands for the temporary tree in DOS form
    int code;              // what HostPathOf returns
    std::string expected;  // host path under the temporary tree when code is 0
};

TEST_F(DosPathTest, ResolvesDosPathsOnTheLowerCaseTree) {
    const std::string tooLong = "C:\\POD\\DATA\\" + std::string(67, 'A');
    const PathCase cases[] = {
        {"drive, capitals", "C:\\POD\\DATA\\STATUS.DAT", 0, "c/pod/data/status.dat"},
        {"drive letter in lower case", "c:\\pod\\data\\status.dat", 0, "c/pod/data/status.dat"},
        {"forward slashes", "C:/POD/DATA/STATUS.DAT", 0, "c/pod/data/status.dat"},
        {"separators mixed", "C:\\Pod/Data\\Status.Dat", 0, "c/pod/data/status.dat"},
        {"trailing separator names the directory", "C:\\POD\\DATA\\", 0, "c/pod/data"},
        {"root", "<tmp>\\C\\POD\\DATA\\STATUS.DAT", 0, "c/pod/data/status.dat"},
        {"relative to the working directory", "C\\POD\\DATA\\STATUS.DAT", 0,
         "c/pod/data/status.dat"},
        {"exactly 79 characters", tooLong, 0, "c/pod/data/" + std::string(67, 'a')},
        {"80th character cut off", tooLong + "X", 0, "c/pod/data/" + std::string(67, 'a')},
        {"components past 79 cut off", tooLong + "\\NOWHERE\\STATUS.DAT", 0,
         "c/pod/data/" + std::string(67, 'a')},
        {"missing file keeps the case given", "C:\\POD\\DATA\\MISSING.DAT", 0,
         "c/pod/data/MISSING.DAT"},
        {"exact case variant wins", "C:\\MIXED\\board.dat", 0, "c/mixed/board.dat"},
        {"else the first in sorted order", "C:\\MIXED\\BOARD.DAT", 0, "c/mixed/Board.dat"},
        {"directory variants alike", "C:\\TWIN\\X.DAT", 0, "c/Twin/x.dat"},
        {"missing middle component", "C:\\POD\\NONE\\STATUS.DAT", 3, ""},
        {"a file as middle component", "C:\\POD\\DATA\\STATUS.DAT\\X", 3, ""},
        {"unmapped drive", "D:\\POD\\DATA\\STATUS.DAT", 15, ""},
        {"drive mapped to nothing", "E:\\STATUS.DAT", 15, ""},
    };
    WorkingDirectory inTree(dir_.path());
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dosPath = c.dosPath;
        if (size_t at = dosPath.find("<tmp>"); at != std::string::npos) {
            dosPath.replace(at, 5, Backslashed(dir_.path()));
        }
        std::string hostPath = "untouched";
        ASSERT_EQ(host::HostPathOf(dosPath, hostPath), c.code) << dosPath;
        if (c.code != 0) continue;
        // The same place, and the very case variant wanted (they are different files).
        EXPECT_EQ(fs::weakly_canonical(hostPath), fs::weakly_canonical(dir_ / c.expected))
            << hostPath;
    }
}

TEST_F(DosPathTest, OpensThroughThePathLayerGiveItsCodes) {
    struct OpenCase {
        std::string dosPath;
        int code;
    };
    const OpenCase cases[] = {
        {"C:\\POD\\DATA\\STATUS.DAT", 0},
        {"C:\\POD\\DATA\\MISSING.DAT", 2},
        {"C:\\POD\\NONE\\STATUS.DAT", 3},
        {"D:\\STATUS.DAT", 15},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.dosPath);
        host::RecordFile records;
        EXPECT_EQ(host::OpenRecordFile(records, c.dosPath, 1), c.code);
        host::TextFile text;
        EXPECT_EQ(host::OpenTextForReading(text, c.dosPath, host::FileKinds::RegularOnly), c.code);
    }
}

// What an open of a DOS path for reading gives: its code, and the file's first line.
struct Opened {
    int code = -1;
    std::string line;
    bool operator==(const Opened&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Opened& opened) {
    return out << "code " << opened.code << ", \"" << opened.line << "\"";
}

Opened FirstLine(host::TextFile& file, int code) {
    Opened opened{code, ""};
    if (code == 0) {
        EXPECT_EQ(host::ReadTextLine(file, opened.line, 255, host::LineEnds::Dos), 0);
        EXPECT_EQ(host::CloseText(file), 0);
    }
    return opened;
}

// The log scan opens each day's log through the node's directory, held from one log to the next:
// the files must be those that the whole paths name, whatever the directory and whatever the cut.
TEST_F(DosPathTest, ADirectoryHeldOpensTheFilesThatThePathsName) {
    const std::string node = "c/pod/node1/";
    fixture::WriteFile(dir_ / (node + "sysop.log"), "day 0");
    fixture::WriteFile(dir_ / (node + "SYSOP1.LOG"), "day 1");
    fixture::WriteFile(dir_ / (node + "Sysop2.log"), "day 2, Sysop2.log");
    fixture::WriteFile(dir_ / (node + "sysop2.LOG"), "day 2, sysop2.LOG");
    fixture::MakeDirectories(dir_ / (node + "sysop3.log"));
    // A dangling link under the name as asked for is the entry, though another case exists.
    fixture::WriteFile(dir_ / (node + "sysop4.log"), "day 4");
    fs::create_symlink("nowhere", dir_ / (node + "SYSOP4.LOG"));
    fixture::WriteFile(dir_ / "c/pod/node1sysop.log", "beside the node's directory");
    fixture::WriteFile(dir_ / "c/sysop1.log", "at the drive's root");
    // C:\POD\ and 60 A's and \ take 68 characters: SYSOP123.LOG is cut to SYSOP123.LO.
    const std::string deep = "C:\\POD\\" + std::string(60, 'A') + "\\";
    fixture::WriteFile(dir_ / ("c/pod/" + std::string(60, 'a') + "/sysop123.lo"), "cut");
    fixture::WriteFile(dir_ / ("c/pod/" + std::string(60, 'a') + "/sysop12.log"), "day 12");

    const std::string paths[] = {
        "C:\\POD\\NODE1\\SYSOP.LOG",
        "C:\\POD\\NODE1\\SYSOP1.LOG",
        "C:\\POD\\NODE1\\SYSOP2.LOG",
        "C:\\POD\\NODE1\\SYSOP3.LOG",
        "C:\\POD\\NODE1\\SYSOP4.LOG",
        "C:\\POD\\NODE1\\SYSOP5.LOG",
        "C:\\POD\\NODE1\\",
        "C:\\POD\\NODE1SYSOP.LOG",
        "C:POD\\NODE1\\SYSOP1.LOG",
        "c:/pod/node1/sysop.log",
        deep + "SYSOP12.LOG",
        deep + "SYSOP123.LOG",
        "C:\\POD\\NONE\\SYSOP.LOG",
        "D:\\SYSOP.LOG",
        "SYSOP1.LOG",
        "sysop.log",
        "C:SYSOP1.LOG",
    };
    WorkingDirectory inNode(dir_ / node);
    host::DosDirectory directory;
    // Forwards and back, so that the directory held changes and returns.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(paths); ++i) {
            const std::string& path = paths[round == 0 ? i : std::size(paths) - 1 - i];
            SCOPED_TRACE(path);
            host::TextFile byPath;
            Opened expected = FirstLine(
                byPath, host::OpenTextForReading(byPath, path, host::FileKinds::RegularOnly));
            host::TextFile inDirectory;
            Opened opened = FirstLine(
                inDirectory, host::OpenTextForReadingIn(directory, inDirectory, path, nullptr, 0));
            EXPECT_EQ(opened, expected);
        }
    }
    // The way the cases meant them.
    host::TextFile log;
    EXPECT_EQ(FirstLine(log, host::OpenTextForReadingIn(directory, log, paths[2], nullptr, 0)),
              (Opened{0, "day 2, Sysop2.log"}));
    EXPECT_EQ(FirstLine(log, host::OpenTextForReadingIn(directory, log, paths[3], nullptr, 0)),
              (Opened{5, ""}));
    EXPECT_EQ(FirstLine(log, host::OpenTextForReadingIn(directory, log, paths[4], nullptr, 0)),
              (Opened{2, ""}));
    EXPECT_EQ(FirstLine(log, host::OpenTextForReadingIn(directory, log, paths[11], nullptr, 0)),
              (Opened{0, "cut"}));
    EXPECT_EQ(FirstLine(log, host::OpenTextForReadingIn(directory, log, paths[16], nullptr, 0)),
              (Opened{0, "at the drive's root"}));
}

}  // namespace
