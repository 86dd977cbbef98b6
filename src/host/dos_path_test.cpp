/*
 * Runs HostPathOf on a small tree built anew for each test and compares both the code and the
 * place on disk. The fixture builds the tree and points drive C at it, while D and E have no
 * directory. The first test takes a table of spellings through HostPathOf alone; the second opens
 * files by DOS path through the record and text layers, to see that the same codes come out there.
 */
#include "host/dos_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/record_file.h"
#include "host/text_file.h"
#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/test_helpers.h"

namespace {

namespace fs = std::filesystem;

using test_helpers::EnvSetting;

// Lasts for one scope: the old directory is read before the change, and the destructor goes back
// to it. In a test body it is destroyed before the fixture, so the process has left the tree by
// the time dir_ goes.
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
        fixture::WriteFile(dir_ / "c/pod/data/status.dat", "s");
        // Its DOS path C:\POD\DATA\AAA... is exactly 79 characters long.
        fixture::WriteFile(dir_ / ("c/pod/data/" + std::string(67, 'a')), "long");
        fixture::WriteFile(dir_ / "c/mixed/Board.dat", "B");
        fixture::WriteFile(dir_ / "c/mixed/board.dat", "b");
        fixture::WriteFile(dir_ / "c/Twin/x.dat", "T");
        // This second directory stays empty. A wrong choice of c/twin would still return 0, since
        // a missing last component is allowed, and only the path comparison would show it.
        fixture::MakeDirectories(dir_ / "c/twin");
    }

    // Declared first because the setting for drive C is built from its path; members are made in
    // this order and destroyed in reverse.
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
    POSTPEAK_SKIP_ON_WINDOWS("names told apart by case (dos_path_win32_test.cpp has Windows's)");
    // "C:\POD\DATA\" is 12 characters and 12 + 67 = 79, so this just fits, and whatever a case
    // appends to it falls away.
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
        // The length limit applies to the text after this replacement. "\C\POD\DATA\STATUS.DAT"
        // takes 22 of the 79 characters, which leaves 57 for the path of the temporary tree.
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
    POSTPEAK_SKIP_ON_WINDOWS("no drive of its own for D: (dos_path_win32_test.cpp has Windows's)");
    struct OpenCase {
        std::string dosPath;
        int code;
    };
    // HostPathOf returns 0 for a missing last component, so the 2 has to come from the open
    // itself; 3 and 15 are the codes that HostPathOf gives for such paths.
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

}  // namespace
