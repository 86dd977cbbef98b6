#include "host/files/dos_path.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/files/failure_note.h"
#include "host/files/listed_names.h"
#include "host/files/record_file.h"
#include "host/files/text_file.h"
#include "support/fixture.h"
#include "support/host_calls.h"
#include "support/posix_only.h"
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
    POSTPEAK_SKIP_ON_WINDOWS("names told apart by case (dos_path_win32_test.cpp has Windows's)");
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
        // DOS drops the trailing blanks of a name, so a blank after a path names the same file.
        {"trailing blanks of a name", "C:\\POD\\DATA\\STATUS.DAT  ", 0, "c/pod/data/status.dat"},
        {"trailing blanks of a directory", "C:\\POD \\DATA\\STATUS.DAT", 0,
         "c/pod/data/status.dat"},
        {"a new file's name without them", "C:\\POD\\DATA\\NEW.BBS ", 0, "c/pod/data/NEW.BBS"},
        {"a name of blanks alone", "C:\\POD\\DATA\\   ", 0, "c/pod/data"},
        {"leading blanks stay", "C:\\POD\\ DATA\\STATUS.DAT", 3, ""},
        {"missing middle component", "C:\\POD\\NONE\\STATUS.DAT", 3, ""},
        {"a file as middle component", "C:\\POD\\DATA\\STATUS.DAT\\X", 3, ""},
        // ".." as DOS takes it: at a drive's root it stays there, so no path leaves the drive.
        {"dot dot", "C:\\POD\\DATA\\..\\DATA\\STATUS.DAT", 0, "c/pod/data/status.dat"},
        {"dot", "C:\\POD\\.\\DATA\\.\\STATUS.DAT", 0, "c/pod/data/status.dat"},
        {"dot dot at the drive's root", "C:\\..\\POD\\DATA\\STATUS.DAT", 0,
         "c/pod/data/status.dat"},
        {"more dot dots than directories", "C:\\POD\\..\\..\\..\\MIXED\\BOARD.DAT", 0,
         "c/mixed/Board.dat"},
        {"dot dot last names the directory", "C:\\POD\\DATA\\..", 0, "c/pod"},
        {"dot dot last at the root", "C:\\..", 0, "c"},
        {"a name kept apart from dot dot", "C:\\POD\\..\\..\\C.TXT", 0, "c/C.TXT"},
        {"dot dot on a missing directory", "C:\\NONE\\..\\POD\\DATA\\STATUS.DAT", 3, ""},
        // From the working directory (the tree), ".." may climb above it as the host's does.
        {"dot dot from the working directory", "C\\..\\C\\POD\\DATA\\STATUS.DAT", 0,
         "c/pod/data/status.dat"},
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

// What a failure leaves noted for the sysop: how far the path maps on the host, and why not on.
TEST_F(DosPathTest, FailuresAreNotedWithTheHostPathAndTheReason) {
    POSTPEAK_SKIP_ON_WINDOWS(
        "names in the case the disk has them (dos_path_win32_test.cpp has "
        "Windows's)");
    const std::string tmp = fs::canonical(dir_.path()).string();
    EnvSetting driveF("POSTPEAK_DRIVE_F", (dir_ / "nowhere").c_str());
    struct NotedCase {
        std::string dosPath;
        int code;
        std::string hostPath;  // "<tmp>" for the temporary tree
        std::string reason;
    };
    const NotedCase cases[] = {
        {"C:\\POD\\NONE\\STATUS.DAT", 3, "<tmp>/c/pod/NONE/STATUS.DAT", "no directory pod/NONE"},
        {"C:\\POD\\DATA\\STATUS.DAT\\X", 3, "<tmp>/c/pod/data/status.dat/X",
         "pod/data/status.dat is not a directory"},
        {"C:\\Pod\\None\\", 3, "<tmp>/c/pod/None", "no directory pod/None"},
        {"NONE\\STATUS.DAT", 3, "<tmp>/NONE/STATUS.DAT", "no directory NONE"},
        {"F:\\X", 3, "<tmp>/nowhere/X", "no directory <tmp>/nowhere (POSTPEAK_DRIVE_F)"},
        {"d:\\POD", 15, "",
         "drive D: has no mapping: set POSTPEAK_DRIVE_D to the host directory mounted as D:"},
        {"E:\\X", 15, "",
         "drive E: has no mapping: set POSTPEAK_DRIVE_E to the host directory mounted as E:"},
    };
    WorkingDirectory inTree(dir_.path());
    auto inTmp = [&tmp](std::string text) {
        if (size_t at = text.find("<tmp>"); at != std::string::npos) text.replace(at, 5, tmp);
        return text;
    };
    for (const NotedCase& c : cases) {
        SCOPED_TRACE(c.dosPath);
        host::ClearFailureNote();
        std::string hostPath;
        ASSERT_EQ(host::HostPathOf(c.dosPath, hostPath), c.code);
        const host::FailureNote& note = host::LastFailure();
        EXPECT_EQ(note.code, c.code);
        EXPECT_EQ(note.operation, "");
        EXPECT_EQ(note.dosPath, c.dosPath);
        EXPECT_EQ(note.hostPath, inTmp(c.hostPath));
        EXPECT_EQ(note.reason, inTmp(c.reason));
    }
}

TEST_F(DosPathTest, ADirectoryThatCannotBeListedIsTheReason) {
    POSTPEAK_SKIP_ON_WINDOWS("a directory that may be searched but not listed");
#ifndef _WIN32
    if (fixture::RunningAsRoot()) GTEST_SKIP() << "root lists any directory";
#endif
    fixture::MakeDirectories(dir_ / "c/locked/inner");
    fs::permissions(dir_ / "c/locked", fs::perms::owner_exec);
    std::string hostPath;
    // The exact name is found without a listing; another case needs one.
    EXPECT_EQ(host::HostPathOf("C:\\LOCKED\\inner\\", hostPath), 0);
    EXPECT_EQ(host::HostPathOf("C:\\LOCKED\\INNER\\X", hostPath), 3);
    EXPECT_EQ(host::LastFailure().reason, "cannot list locked: permission denied");
    fs::permissions(dir_ / "c/locked", fs::perms::owner_all);
}

TEST_F(DosPathTest, TellsWhetherANameIsThere) {
    WorkingDirectory inTree(dir_.path());
    EXPECT_TRUE(host::DosPathExists("C:\\POD\\DATA\\STATUS.DAT"));
    EXPECT_TRUE(host::DosPathExists("c\\pod"));
    EXPECT_FALSE(host::DosPathExists("--help"));
    EXPECT_FALSE(host::DosPathExists("D:\\X"));
    EXPECT_EQ(host::LastFailure().code, 0);
}

TEST_F(DosPathTest, OpensThroughThePathLayerGiveItsCodes) {
    POSTPEAK_SKIP_ON_WINDOWS("no drive of its own for D: (dos_path_win32_test.cpp has Windows's)");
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

// Every directory on the way lists as the lookup needs; with no descriptor free for a listing the
// name cannot be looked up: "Too many open files", not "Path not found".
TEST_F(DosPathTest, NoDescriptorForAListingIsTooManyOpenFiles) {
    POSTPEAK_SKIP_ON_WINDOWS("a limit on open descriptors");
#ifndef _WIN32
    std::string hostPath;
    int exact = 0;
    int folded = 0;
    {
        fixture::DescriptorsTaken taken;
        ASSERT_TRUE(taken.limited);
        exact = host::HostPathOf((dir_ / "c/pod/data/status.dat"), hostPath);
        folded = host::HostPathOf("C:\\POD\\DATA\\STATUS.DAT", hostPath);
    }
    EXPECT_EQ(exact, 0);  // a name there as written needs no listing
    EXPECT_EQ(folded, 4);
#endif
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
    POSTPEAK_SKIP_ON_WINDOWS("names told apart by case, and symbolic links");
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
