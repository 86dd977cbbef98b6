// A run on a host shared with others: cron runs it as root in directories that the BBS's own user
// (or anyone) may write, with other runs at the same time, under limits, and with devices and
// links where files are expected. Whatever another user plants, the run writes nothing it was not
// meant to, never waits for ever, and leaves RUNERROR.LOG whole.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/os/file_io.h"
#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kCopyrightEnd = "Copyright (C) 1994 The PostPeak developers\r\n";
const std::string kPrevious = "last night's bulletin\r\n";
const std::string kVictim = "a file of root's, which ends in an end-of-file mark\r\n\x1A";
#ifndef _WIN32
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
#endif

// One node on drive C (<root>/bbs), the bulletin on drive D (<root>/out), the working directory
// <root>/work and a directory <root>/elsewhere for the files a planted link points at. Every
// directory may be entered by all, so that another user can run on it.
class SharedBbs {
  public:
    SharedBbs() {
        fixture::WriteFile(Bbs("NODE1/STATUS.DAT"), fixture::StatusRecord("", "C:\\NODE1\\"));
        fixture::WriteFile(Bbs("NODE1/MBOARDS.DAT"),
                           fixture::BoardFile({{"General", 2}, {"Trade", 2}}));
        fixture::WriteFile(
            Bbs("NODE1/SYSOP.LOG"),
            fixture::DosLines({fixture::PostLine("General"), fixture::PostLine("Trade"),
                               fixture::PostLine("General")}));
        WriteConfig({});
        fixture::WriteFile(BulletinPath(), kPrevious);
        fixture::MakeDirectories(Work(""));
        fixture::MakeDirectories(Elsewhere(""));
        fs::permissions(dir_.path(), static_cast<fs::perms>(0755));
    }

    std::string Bbs(const std::string& relative) const { return dir_ / ("bbs/" + relative); }
    std::string Out(const std::string& relative) const { return dir_ / ("out/" + relative); }
    std::string Work(const std::string& relative) const { return dir_ / ("work/" + relative); }
    std::string Elsewhere(const std::string& relative) const {
        return dir_ / ("elsewhere/" + relative);
    }
    std::string BulletinPath() const { return Out("BULLETIN.TXT"); }
    std::string ErrorLogPath() const { return Work("RUNERROR.LOG"); }
    std::string ConfigPath() const { return Bbs("POSTPEAK.CFG"); }

    // The configuration, with extra lines after the usual ones (later lines win).
    void WriteConfig(const std::vector<std::string>& extra) const {
        std::vector<std::string> lines = {"NODE1BBSDIR C:\\NODE1", "OUTPUTFILE D:\\BULLETIN.TXT",
                                          "USEECHO", "LASTLOG 0"};
        lines.insert(lines.end(), extra.begin(), extra.end());
        fixture::WriteFile(ConfigPath(), fixture::DosLines(lines));
    }

    // Makes the run fail (MBOARDS.DAT missing: 2), so that it writes RUNERROR.LOG.
    void BreakTheRun() const { fs::remove(Bbs("NODE1/MBOARDS.DAT")); }

    program_run::Options Options() const {
        program_run::Options options;
        options.workingDirectory = Work("");
        options.arguments = {program_run::ConfigArgument(ConfigPath(), "C:\\POSTPEAK.CFG")};
        options.timeoutSeconds = 20;
        options.environment = {{"POSTPEAK_DRIVE_C", dir_ / "bbs"},
                               {"POSTPEAK_DRIVE_D", dir_ / "out"}};
        return options;
    }
    // The build with the fault switch, for its short error pause, its switch or its operation log.
    program_run::Options FaultOptions(const std::string& faults = "") const {
        program_run::Options options = Options();
        options.shortPause = true;
        if (!faults.empty()) options.environment["POSTPEAK_FAULT"] = faults;
        return options;
    }

    std::string Read(const std::string& path) const {
        return fixture::FileExists(path) ? fixture::ReadFile(path) : "(none)";
    }
    std::string Bulletin() const { return Read(BulletinPath()); }
    std::string ErrorLog() const { return Read(ErrorLogPath()); }
    std::set<std::string> Names(const std::string& directory) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    const std::string& Root() const { return dir_.path(); }

  private:
    fixture::TempDir dir_;
};

bool IsNewBulletin(const std::string& bulletin) {
    return bulletin.ends_with(kCopyrightEnd) && bulletin.find("General") != std::string::npos;
}

// A file's lock held as another run holds it, for as long as this lives.
class HeldLock {
  public:
    explicit HeldLock(const std::string& path) {
        EXPECT_EQ(host::file_io::Open(path, host::file_io::OpenMode::Read, handle_), 0) << path;
        EXPECT_EQ(host::file_io::Lock(handle_, 0), 0) << path;
    }
    ~HeldLock() { host::file_io::LetGo(handle_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    host::file_io::Handle handle_ = host::file_io::kNoHandle;
};

// A path with "/" between its components, as Windows's paths are compared with POSIX's.
std::string Generic(const std::string& path) {
    return fs::path(path).generic_string();
}

#ifndef _WIN32
void Lchown(const std::string& path, uid_t owner, gid_t group) {
    ASSERT_EQ(lchown(path.c_str(), owner, group), 0) << path << ": " << std::strerror(errno);
}

void Chmod(const std::string& path, mode_t mode) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Tests that plant files of another user's need to be root, as the run under cron often is.
#define REQUIRE_ROOT(what)                                                                    \
    do {                                                                                      \
        if (geteuid() != 0) {                                                                 \
            std::printf("[ skipped ] %s: needs root to give a file to another user\n", what); \
            GTEST_SKIP() << what << " needs root to give a file to another user";             \
        }                                                                                     \
    } while (0)
#endif

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

const std::string kEntryRule(79, '\xC4');

// The entries of an error log, by the rule that is each one's second line.
int EntryCount(const std::string& log) {
    std::vector<std::string> lines = LinesOf(log);
    return static_cast<int>(std::count(lines.begin(), lines.end(), kEntryRule));
}

// ---- Links planted in a directory that others may write --------------------------------------

// The bulletin's directory is world-writable and sticky, as a shared drive's often is, and a link
// stands where the bulletin goes.
#ifndef _WIN32  // symbolic links and files of another user's
struct PlantedLinkCase {
    const char* name;
    uid_t directoryOwner;
    uid_t linkOwner;
    bool targetExists;
    int exitCode;  // 0: the link was followed and its target replaced
};

void PrintTo(const PlantedLinkCase& c, std::ostream* os) {
    *os << c.name;
}

const PlantedLinkCase kPlantedLinkCases[] = {
    // Another user's link leads nowhere: not to a file of root's...
    {"OtherUsersLinkToRootsFile", 0, kNobody, true, 5},
    // ...nor, dangling, to a file made where its planter liked.
    {"OtherUsersDanglingLink", 0, kNobody, false, 5},
    // A dangling link is never followed to make a file, whoever owns it.
    {"OwnDanglingLink", 0, 0, false, 5},
    // The running user's own link in a directory of root's is followed...
    {"OwnLink", 0, 0, true, 0},
    // ...but no account's link leads to another's files, though it is its directory owner's.
    {"DirectoryOwnersLink", kNobody, kNobody, true, 5},
};

class PlantedBulletinLink : public ::testing::TestWithParam<PlantedLinkCase> {};

TEST_P(PlantedBulletinLink, IsFollowedOnlyAsTheSharedHostRuleAllows) {
    REQUIRE_ROOT("planted links");
    const PlantedLinkCase& c = GetParam();
    SharedBbs bbs;
    std::string victim = bbs.Elsewhere("victim");
    if (c.targetExists) {
        fixture::WriteFile(victim, kVictim);
        Chmod(victim, 0640);
    }
    fs::remove(bbs.BulletinPath());
    fs::create_symlink(victim, bbs.BulletinPath());
    Lchown(bbs.BulletinPath(), c.linkOwner, c.linkOwner);
    Lchown(bbs.Out(""), c.directoryOwner, c.directoryOwner);
    Chmod(bbs.Out(""), 01777);

    program_run::Outcome outcome = program_run::Run(bbs.FaultOptions());
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
    EXPECT_TRUE(fs::is_symlink(bbs.BulletinPath()));
    EXPECT_EQ(bbs.Names(bbs.Out("")), std::set<std::string>{"BULLETIN.TXT"});
    if (c.exitCode == 0) {
        EXPECT_TRUE(IsNewBulletin(bbs.Read(victim)));
        EXPECT_EQ(StatOf(victim).st_mode & 07777, 0640u);
    } else if (c.targetExists) {
        EXPECT_EQ(bbs.Read(victim), kVictim);
    } else {
        EXPECT_FALSE(fs::exists(victim));
    }
    EXPECT_EQ(bbs.Names(bbs.Elsewhere("")).size(), c.targetExists ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedBulletinLink, ::testing::ValuesIn(kPlantedLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });
#else
TEST(PlantedBulletinLink, IsFollowedOnlyAsTheSharedHostRuleAllows) {
    POSTPEAK_SKIP_ON_WINDOWS("symbolic links and files of another user's");
}
#endif

// RUNERROR.LOG in a world-writable working directory: another user's link must not make a failing
// root run cut a file of root's at its end-of-file mark and append the report to it.
TEST(PlantedErrorLogLink, IsFollowedOnlyAsTheSharedHostRuleAllows) {
    POSTPEAK_SKIP_ON_WINDOWS("symbolic links and files of another user's");
#ifndef _WIN32
    REQUIRE_ROOT("planted links");
    struct Case {
        const char* name;
        uid_t linkOwner;
        bool targetExists;
        int exitCode;
    };
    const Case cases[] = {
        {"other user's link", kNobody, true, 5},
        {"other user's dangling link", kNobody, false, 5},
        {"own dangling link", 0, false, 5},
        {"own link", 0, true, 2},  // followed: the report goes where the link points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedBbs bbs;
        bbs.BreakTheRun();
        std::string victim = bbs.Elsewhere("victim");
        if (c.targetExists) fixture::WriteFile(victim, kVictim);
        fs::create_symlink(victim, bbs.ErrorLogPath());
        Lchown(bbs.ErrorLogPath(), c.linkOwner, c.linkOwner);
        Chmod(bbs.Work(""), 01777);

        program_run::Outcome outcome = program_run::Run(bbs.FaultOptions());
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
        EXPECT_NE(outcome.output.find("[> Runtime error     : 2."), std::string::npos);
        EXPECT_TRUE(fs::is_symlink(bbs.ErrorLogPath()));
        if (c.exitCode == 2) {
            std::string log = bbs.Read(victim);
            EXPECT_EQ(log.rfind(kVictim.substr(0, kVictim.size() - 1), 0), 0u);
            EXPECT_EQ(log.find('\x1A'), std::string::npos) << "the mark gives way to the entry";
            EXPECT_EQ(EntryCount(log), 1);
        } else if (c.targetExists) {
            EXPECT_EQ(bbs.Read(victim), kVictim);
        } else {
            EXPECT_FALSE(fs::exists(victim));
        }
    }
#endif
}

// ---- Devices and other files that are not files ----------------------------------------------

struct DeviceCase {
    const char* name;
    // Makes what stands at the bulletin's path; false when the host cannot (the test then skips).
    std::function<bool(const SharedBbs&, const std::string&)> make;
    int exitCode;
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
    *os << c.name;
}

#ifndef _WIN32
bool MakeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return made;
}

// A block device of a driver that is not there: even a wrong open could write nothing to it.
bool MakeBlockDevice(const std::string& path) {
    return mknod(path.c_str(), S_IFBLK | 0666, makedev(7, 250)) == 0;
}

const DeviceCase kDeviceCases[] = {
    // No reader: refused at once, where the open once waited for ever.
    {"PipeWithoutReader",
     [](const SharedBbs&, const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, 5},
    {"BlockDevice", [](const SharedBbs&, const std::string& p) { return MakeBlockDevice(p); }, 5},
    {"LinkToBlockDevice",
     [](const SharedBbs& b, const std::string& p) {
         fs::create_symlink(b.Elsewhere("disk"), p);
         return MakeBlockDevice(b.Elsewhere("disk"));
     },
     5},
    {"Socket", [](const SharedBbs&, const std::string& p) { return MakeSocket(p); }, 5},
    {"Directory", [](const SharedBbs&, const std::string& p) { return fs::create_directory(p); },
     5},
    // A character device is written as it is.
    {"NullDevice",
     [](const SharedBbs&, const std::string& p) {
         fs::create_symlink("/dev/null", p);
         return true;
     },
     0},
};
#else  // Windows makes no devices, pipes or sockets under a name of one's choice
bool CannotMake(const SharedBbs&, const std::string&) {
    return false;
}
const DeviceCase kDeviceCases[] = {
    {"PipeWithoutReader", CannotMake, 5},
    {"BlockDevice", CannotMake, 5},
    {"LinkToBlockDevice", CannotMake, 5},
    {"Socket", CannotMake, 5},
    {"Directory", [](const SharedBbs&, const std::string& p) { return fs::create_directory(p); },
     5},
    {"NullDevice", CannotMake, 0},  // file_io_win32_test.cpp writes to NUL
};
#endif

class DeviceAsBulletin : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceAsBulletin, IsRefusedAtOnceUnlessItIsACharacterDevice) {
    SharedBbs bbs;
    fs::remove(bbs.BulletinPath());
    if (!GetParam().make(bbs, bbs.BulletinPath())) {
        std::printf("[ skipped ] %s: the host cannot make one here\n", GetParam().name);
        GTEST_SKIP() << "the host cannot make a " << GetParam().name << " here";
    }
    program_run::Options options = bbs.FaultOptions();
    options.timeoutSeconds = 10;
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.signal, 0) << "the run had to be killed: it waited";
    EXPECT_EQ(outcome.exitCode, GetParam().exitCode) << outcome.errors;
    EXPECT_EQ(bbs.Names(bbs.Out("")), std::set<std::string>{"BULLETIN.TXT"});
    if (GetParam().exitCode != 0) {
        EXPECT_NE(bbs.ErrorLog().find("Runtime error     : 5."), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceAsBulletin, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceAsBulletin, PipeWithAReaderIsWrittenInPlace) {
    POSTPEAK_SKIP_ON_WINDOWS("FIFOs");
#ifndef _WIN32
    SharedBbs bbs;
    fs::remove(bbs.BulletinPath());
    ASSERT_EQ(mkfifo(bbs.BulletinPath().c_str(), 0666), 0);
    int reader = open(bbs.BulletinPath().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    program_run::Outcome outcome = program_run::Run(bbs.Options());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    std::string got(65536, '\0');
    ssize_t n = read(reader, got.data(), got.size());
    close(reader);
    ASSERT_GT(n, 0);
    got.resize(static_cast<size_t>(n));
    EXPECT_TRUE(IsNewBulletin(got)) << got;
    EXPECT_TRUE(fs::is_fifo(bbs.BulletinPath()));
#endif
}

// ---- The BBS's own files ----------------------------------------------------------------------

// What tells a file from the one that would replace it: its inode, or on Windows (whose numbers
// the C++ library does not give) the time it was last written.
std::string IdentityOf(const std::string& path) {
#ifdef _WIN32
    return std::to_string(fs::last_write_time(path).time_since_epoch().count());
#else
    return std::to_string(StatOf(path).st_ino);
#endif
}

// OUTPUTFILE naming a file the run reads: every night it would have been replaced by the bulletin.
TEST(BbsFilesAsBulletin, AreNeverWritten) {
    struct Case {
        const char* name;
        std::string outputFile;
        std::function<void(const SharedBbs&)> prepare;
    };
    const Case cases[] = {
        {"board file", "C:\\NODE1\\MBOARDS.DAT", nullptr},
        {"board file in other case", "c:\\node1\\mboards.dat", nullptr},
        {"status file", "C:\\NODE1\\STATUS.DAT", nullptr},
        {"sysop log", "C:\\NODE1\\SYSOP.LOG", nullptr},
        {"configuration", "C:\\POSTPEAK.CFG", nullptr},
#ifndef _WIN32  // Windows's symbolic links are refused anyway (file_io_win32.cpp)
        {"link to the board file", "D:\\BOARDS.LNK",
         [](const SharedBbs& b) {
             fs::create_symlink(b.Bbs("NODE1/MBOARDS.DAT"), b.Out("BOARDS.LNK"));
         }},
#endif
        {"hard link to the board file", "C:\\BOARDS.BAK",
         [](const SharedBbs& b) {
             fs::create_hard_link(b.Bbs("NODE1/MBOARDS.DAT"), b.Bbs("BOARDS.BAK"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedBbs bbs;
        if (c.prepare) c.prepare(bbs);
        bbs.WriteConfig({"OUTPUTFILE " + c.outputFile});
        std::map<std::string, std::string> before;
        std::map<std::string, std::string> identities;
        for (const auto& entry : fs::recursive_directory_iterator(bbs.Bbs(""))) {
            before[entry.path().string()] =
                entry.is_regular_file() ? fixture::ReadFile(entry.path().string()) : "";
            identities[entry.path().string()] = IdentityOf(entry.path().string());
        }
        program_run::Outcome outcome = program_run::Run(bbs.FaultOptions());
        EXPECT_EQ(outcome.exitCode, 5) << outcome.errors;
        EXPECT_NE(outcome.output.find("[> Runtime error     : 5."), std::string::npos);
        for (const auto& [path, bytes] : before) {
            EXPECT_EQ(bytes, fs::is_regular_file(path) ? fixture::ReadFile(path) : "") << path;
            EXPECT_EQ(IdentityOf(path), identities[path]) << path;
        }
        EXPECT_EQ(bbs.Bulletin(), kPrevious);
    }
}

// ---- A drive's root ---------------------------------------------------------------------------

// As in DOS, ".." at the root of a drive stays there: the bulletin cannot leave the mapped drive.
TEST(DriveRoot, DotDotStaysInsideTheDrive) {
    SharedBbs bbs;
    fixture::WriteFile(bbs.Root() + "/BULLETIN.TXT", "outside the drives\r\n");
    bbs.WriteConfig({"OUTPUTFILE D:\\..\\..\\BULLETIN.TXT"});
    program_run::Outcome outcome = program_run::Run(bbs.Options());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(IsNewBulletin(bbs.Bulletin()));
    EXPECT_EQ(bbs.Read(bbs.Root() + "/BULLETIN.TXT"), "outside the drives\r\n");
}

// ---- Owner, group and mode of a replaced bulletin ---------------------------------------------

// A root run once gave the BBS's bulletin to root, mode 0600, and the BBS could no longer read it.
TEST(ReplacedBulletinOwner, KeepsItsOwnerGroupAndModeUnderRoot) {
    POSTPEAK_SKIP_ON_WINDOWS("file owners and modes");
#ifndef _WIN32
    REQUIRE_ROOT("a bulletin of another user's");
    SharedBbs bbs;
    Lchown(bbs.BulletinPath(), kNobody, kNoGroup);
    Chmod(bbs.BulletinPath(), 0600);
    program_run::Outcome outcome = program_run::Run(bbs.Options());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(IsNewBulletin(bbs.Bulletin()));
    struct stat info = StatOf(bbs.BulletinPath());
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNoGroup);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
#endif
}

// A file system that cannot hold modes or owners (FAT, SMB) refuses both: the bulletin is still
// written, where that once ended the run with 5.
TEST(ReplacedBulletinOwner, IsWrittenWhereModeAndOwnerAreRefused) {
    SharedBbs bbs;
#ifndef _WIN32
    Chmod(bbs.BulletinPath(), 0644);
#endif
    program_run::Outcome outcome = program_run::Run(
        bbs.FaultOptions("permissions:1:EPERM,permissions:2:EPERM,permissions:3:EPERM"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(IsNewBulletin(bbs.Bulletin()));
#ifndef _WIN32  // made with the old one's mode, as far as the host's default allows
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(StatOf(bbs.BulletinPath()).st_mode & 0777, 0644u & ~mask);
#endif
    EXPECT_EQ(bbs.Names(bbs.Out("")), std::set<std::string>{"BULLETIN.TXT"});
}

// ---- On the disk when the run says so -----------------------------------------------------------

std::vector<std::string> OperationLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(fixture::FileExists(path) ? fixture::ReadFile(path) : "");
    for (std::string line; std::getline(in, line);) {
        // "op ordinal path": the ordinal left out
        std::istringstream fields(line);
        std::string op, ordinal, subject;
        fields >> op >> ordinal;
        std::getline(fields >> std::ws, subject);
        lines.push_back(op + " " + Generic(subject));
    }
    return lines;
}

// Finds the lines in order, each after the one before; returns the first one missing.
std::string FirstMissingInOrder(const std::vector<std::string>& lines,
                                const std::vector<std::string>& wanted) {
    auto at = lines.begin();
    for (const std::string& line : wanted) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) return line;
        ++at;
    }
    return "";
}

// A power loss after a run that ended well must not bring the old bulletin back, nor lose a
// report: the bulletin is synced, then renamed, then its directory synced; an error log entry is
// synced, and a new log's directory after it.
TEST(Durability, SyncsComeBeforeTheRunSaysItIsDone) {
    SharedBbs bbs;
    std::string operations = bbs.Work("../operations");
    program_run::Options options = bbs.FaultOptions();
    options.environment["POSTPEAK_FAULT_LOG"] = operations;
    ASSERT_EQ(program_run::Run(options).exitCode, 0);
    std::vector<std::string> lines = OperationLines(operations);
    std::string out = fs::canonical(bbs.Out("")).generic_string();
    EXPECT_EQ(FirstMissingInOrder(lines, {"rename " + out + "/BULLETIN.TXT", "flush " + out}), "");
    auto rename = std::find(lines.begin(), lines.end(), "rename " + out + "/BULLETIN.TXT");
    ASSERT_NE(rename, lines.end());
    EXPECT_NE(std::find_if(lines.begin(), rename,
                           [](const std::string& l) {
                               // Unnamed, or on Windows under its temporary name.
                               return l.rfind("flush ", 0) == 0 &&
                                      (l.find("(deleted)") != std::string::npos ||
                                       l.find("/.BULLETIN.TXT.") != std::string::npos);
                           }),
              rename)
        << "the new file is synced before it takes the name";

    fs::remove(operations);
    bbs.BreakTheRun();
    ASSERT_EQ(program_run::Run(options).exitCode, 2);
    std::string log = fs::canonical(bbs.Work("")).generic_string() + "/RUNERROR.LOG";
    lines = OperationLines(operations);
    EXPECT_EQ(FirstMissingInOrder(lines, {"write " + log, "flush " + log, "close " + log,
                                          "flush " + fs::canonical(bbs.Work("")).generic_string()}),
              "");
}

// ---- RUNERROR.LOG under concurrency -------------------------------------------------------------

// Ten failing runs at once, several rounds: every run's entry is there, whole, and the header
// once. (The log was once read, measured and written at that offset: entries went missing.)
TEST(ConcurrentErrorLog, TenFailingRunsAtOnceLeaveTenWholeEntries) {
    constexpr int kRuns = 10;
    constexpr int kRounds = 4;
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "log present, ending in a mark" : "no log yet");
        SharedBbs bbs;
        bbs.BreakTheRun();
        std::string earlier = fixture::DosLines({"Runtime Error Log", "(earlier entries)"});
        if (existing) fixture::WriteFile(bbs.ErrorLogPath(), earlier + "\x1A");
        for (int round = 0; round < kRounds; ++round) {
            std::vector<int> codes(kRuns, -1);
            std::vector<std::thread> runs;
            for (int i = 0; i < kRuns; ++i) {
                runs.emplace_back([&, i] {
                    codes[static_cast<size_t>(i)] = program_run::Run(bbs.FaultOptions()).exitCode;
                });
            }
            for (std::thread& run : runs) run.join();
            for (int code : codes) EXPECT_EQ(code, 2);
        }
        std::string log = bbs.ErrorLog();
        EXPECT_EQ(EntryCount(log), kRuns * kRounds);
        if (existing) {
            EXPECT_EQ(log.rfind(earlier, 0), 0u);
        } else {
            EXPECT_EQ(log.rfind("Runtime Error Log\r\n", 0), 0u);
        }
        size_t headers = 0;
        for (size_t at = log.find("Runtime Error Log"); at != std::string::npos;
             at = log.find("Runtime Error Log", at + 1)) {
            ++headers;
        }
        EXPECT_EQ(headers, 1u);
        EXPECT_EQ(log.find('\x1A'), std::string::npos);
        // Each entry whole: 35 lines from its empty first line to the capture's end.
        EXPECT_TRUE(log.ends_with("\r\n"));
        std::vector<std::string> lines = LinesOf(log);
        int whole = 0;
        for (size_t i = 1; i + 33 < lines.size(); ++i) {
            if (lines[i] != kEntryRule) continue;
            whole += lines[i - 1].empty() && lines[i + 2] == "Runtime error     : 2." &&
                     lines[i + 33].find("[ End of Screen Capture ]") != std::string::npos;
        }
        EXPECT_EQ(whole, kRuns * kRounds);
    }
}

// A lock held for ever (anyone who may read the log may lock it) holds no run for ever: the entry
// goes in after a short wait.
TEST(ConcurrentErrorLog, ALockHeldForEverDelaysTheEntryOnly) {
    SharedBbs bbs;
    bbs.BreakTheRun();
    fixture::WriteFile(bbs.ErrorLogPath(), "Runtime Error Log\r\n");
    auto holder = std::make_unique<HeldLock>(bbs.ErrorLogPath());
    program_run::Options options = bbs.FaultOptions();
    options.timeoutSeconds = 10;
    program_run::Outcome outcome = program_run::Run(options);
    holder.reset();
    EXPECT_EQ(outcome.signal, 0) << "the run had to be killed: it waited for the lock";
    EXPECT_EQ(outcome.exitCode, 2) << outcome.errors;
    EXPECT_EQ(EntryCount(bbs.ErrorLog()), 1);
}

// ---- No hangs -----------------------------------------------------------------------------------

// The configuration is a file or a pipe; a device that never ends once kept the run busy for ever.
TEST(NoHang, ConfigurationThatIsADeviceIsRefused) {
    POSTPEAK_SKIP_ON_WINDOWS("a device a path can name (every Windows path is a file's, \\\\?\\)");
    SharedBbs bbs;
    program_run::Options options = bbs.FaultOptions();
    fs::remove(bbs.ConfigPath());
    fs::create_symlink("/dev/zero", bbs.ConfigPath());
    options.timeoutSeconds = 10;
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.signal, 0) << "the run had to be killed";
    EXPECT_EQ(outcome.exitCode, 5) << outcome.errors;
    EXPECT_EQ(bbs.Bulletin(), kPrevious);
}

// Standard input from a pipe, as "postpeak /dev/stdin < file" or a program's output gives it.
TEST(NoHang, ConfigurationFromAPipeIsRead) {
    POSTPEAK_SKIP_ON_WINDOWS("FIFOs and /dev/stdin");
#ifndef _WIN32
    SharedBbs bbs;
    std::string text = fixture::ReadFile(bbs.ConfigPath());
    std::string pipe = bbs.Work("../config.pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] {
        int fd = open(pipe.c_str(), O_WRONLY);  // meets the program's standard input
        if (fd < 0) return;
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    });
    program_run::Options options = bbs.Options();
    options.inputPath = pipe;
    options.arguments = {"/dev/stdin"};
    program_run::Outcome outcome = program_run::Run(options);
    writer.join();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(IsNewBulletin(bbs.Bulletin()));
#endif
}

// A regular file whose read waits for events (a kernel's, such as a trace pipe) as a day's log is
// a missing log, rather than a run that never ends.
TEST(NoHang, SysopLogThatWouldBlockIsMissing) {
    POSTPEAK_SKIP_ON_WINDOWS("a kernel's file whose read waits");
#ifndef _WIN32
    const char* kWaiting = "/sys/kernel/tracing/trace_pipe";
    struct stat info {};
    int probe = open(kWaiting, O_RDONLY | O_NONBLOCK);
    if (probe < 0 || fstat(probe, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (probe >= 0) close(probe);
        std::printf("[ skipped ] blocking log: %s cannot be read here\n", kWaiting);
        GTEST_SKIP() << kWaiting << " cannot be read here";
    }
    close(probe);
    SharedBbs bbs;
    fs::create_symlink(kWaiting, bbs.Bbs("NODE1/SYSOP1.LOG"));
    bbs.WriteConfig({"LASTLOG 1"});
    program_run::Options options = bbs.Options();
    options.timeoutSeconds = 10;
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.signal, 0) << "the run had to be killed: it waited on the log";
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(IsNewBulletin(bbs.Bulletin()));
#endif
}

// A keyboard break ends the run wherever it is, with the caret and 255 as at a console write: a
// read that waits (a configuration pipe whose writer is silent), a long read (a sysop log of a
// terabyte, sparse, whose reading would outlast the test's patience many times), an open that a
// break interrupts. A run that went on would be killed at the timeout.
TEST(NoHang, KeyboardBreakStopsTheRunWhereverItWaits) {
    struct Case {
        const char* name;
        std::function<void(SharedBbs&, program_run::Options&, int&)> prepare;
    };
    const Case cases[] = {
#ifndef _WIN32  // FIFOs, sparse files and signals between processes
        {"read of a silent pipe",
         [](SharedBbs& b, program_run::Options&, int& keep) {
             fs::remove(b.ConfigPath());
             ASSERT_EQ(mkfifo(b.ConfigPath().c_str(), 0600), 0);
             keep = open(b.ConfigPath().c_str(), O_RDWR);  // a writer that writes nothing
         }},
        {"long read",
         [](SharedBbs& b, program_run::Options&, int&) {
             int fd = open(b.Bbs("NODE1/SYSOP.LOG").c_str(), O_WRONLY | O_TRUNC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(ftruncate(fd, off_t{1} << 40), 0);
             close(fd);
         }},
#endif
        // On Windows the fault switch's SIGINT is a Ctrl-C at the console.
        {"interrupted open of the bulletin's directory",
         [](SharedBbs& b, program_run::Options& o, int&) {
             // Which open that is, from a run that records its operations.
             program_run::Options recorded = b.FaultOptions();
             std::string operations = b.Work("../operations");
             recorded.environment["POSTPEAK_FAULT_LOG"] = operations;
             ASSERT_EQ(program_run::Run(recorded).exitCode, 0);
             fixture::WriteFile(b.BulletinPath(), kPrevious);
             std::string out = fs::canonical(b.Out("")).generic_string();
             std::istringstream lines(fixture::ReadFile(operations));
             for (std::string op, ordinal, path;
                  lines >> op >> ordinal >> std::ws && std::getline(lines, path);) {
                 if (op == "open" && Generic(path) == out) {
                     o = b.FaultOptions("open:" + ordinal + ":SIGINT");
                 }
             }
             ASSERT_EQ(o.environment.count("POSTPEAK_FAULT"), 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedBbs bbs;
        program_run::Options options = bbs.Options();
        int keep = -1;
        c.prepare(bbs, options, keep);
#ifndef _WIN32
        if (options.environment.count("POSTPEAK_FAULT") == 0) {
            options.signalToSend = SIGINT;
            options.signalAfterMilliseconds = 300;
        }
#endif
        options.timeoutSeconds = 10;
        program_run::Outcome outcome = program_run::Run(options);
#ifndef _WIN32
        if (keep >= 0) close(keep);
#endif
        EXPECT_EQ(outcome.signal, 0) << "the run had to be killed: the break was not acted on";
        EXPECT_EQ(outcome.exitCode, 255) << outcome.errors << outcome.output;
        EXPECT_NE(outcome.output.find("^C"), std::string::npos) << outcome.output;
        if (options.environment.count("POSTPEAK_FAULT") != 0) {  // stopped at the bulletin
            EXPECT_NE(outcome.output.find("[> Sorting message bases"), std::string::npos);
            EXPECT_EQ(outcome.output.find("[> Listing includes"), std::string::npos);
        }
        EXPECT_EQ(outcome.output.find("Runtime error"), std::string::npos);
        EXPECT_EQ(bbs.ErrorLog(), "(none)");
        EXPECT_EQ(bbs.Bulletin(), kPrevious);
        EXPECT_EQ(bbs.Names(bbs.Out("")), std::set<std::string>{"BULLETIN.TXT"});
    }
}

// A file size limit once killed the run (SIGXFSZ, exit 153) and left its temporary file behind;
// the oversized write is now a failed write, and the temporary goes, named or not.
TEST(NoHang, FileSizeLimitIsADiskWriteError) {
    POSTPEAK_SKIP_ON_WINDOWS("a limit on the size of files (ulimit -f)");
    for (const char* faults : {"", "create:1:EOPNOTSUPP"}) {
        SCOPED_TRACE(*faults ? "a file system without unnamed files" : "unnamed temporary");
        SharedBbs bbs;
        program_run::Options options = bbs.FaultOptions(faults);
        options.fileSizeLimitBytes = 600;
        program_run::Outcome outcome = program_run::Run(options);
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.exitCode, 101) << outcome.errors;
        // Standard output is a file under the same limit: standard error tells.
        EXPECT_NE(
            outcome.errors.find("run-time error 101: Disk write error: writing D:\\BULLETIN.TXT"),
            std::string::npos)
            << outcome.errors;
        EXPECT_EQ(bbs.Bulletin(), kPrevious);
        EXPECT_EQ(bbs.Names(bbs.Out("")), std::set<std::string>{"BULLETIN.TXT"});
    }
}

// No descriptor free while a name is looked up: "Too many open files", where it was once "Path
// not found". The run holds standard input, output and error, and the board file; the bulletin's
// directory, in other case on the host, must be listed to be found.
TEST(NoHang, NoFreeDescriptorIsTooManyOpenFiles) {
    POSTPEAK_SKIP_ON_WINDOWS("a limit on open descriptors");
    SharedBbs bbs;
    fixture::MakeDirectories(bbs.Out("bulletins"));
    bbs.WriteConfig({"OUTPUTFILE D:\\BULLETINS\\BULLETIN.TXT"});
    program_run::Options options = bbs.FaultOptions();
    // A run as root walks the paths it reads a step at a time (path_walk.h), the directory and the
    // step in it held at once: one more, or the board file is the first open to fail.
#ifndef _WIN32
    options.openFileLimit = geteuid() == 0 ? 5 : 4;
#endif
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 4) << outcome.errors;
    EXPECT_NE(outcome.output.find("[> Runtime error     : 4."), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("[> Memory address    : 0007:"), std::string::npos)
        << "raised by the bulletin writer";
}

// ---- Temporary files left behind ----------------------------------------------------------------

// A run killed between making its temporary file and putting it in place once left it there for
// good. Leftovers of this program's naming for the same bulletin go; a live run's (it holds the
// file's lock), another user's, and any other name stay.
TEST(Leftovers, AreRemovedUnlessLiveOrAnotherUsers) {
    SharedBbs bbs;
    std::vector<std::string> gone = {".BULLETIN.TXT.a1B2c3", ".BULLETIN.TXT.zzzzzz"};
    std::vector<std::string> kept = {".BULLETIN.TXT.live00", ".BULLETIN.TXT.toolong1",
                                     ".BULLETIN.TXT.a-b-c-", ".OTHER.TXT.a1B2c3",
                                     "BULLETIN.TXT.a1B2c3"};
    for (const std::string& name : gone) fixture::WriteFile(bbs.Out(name), "half");
    for (const std::string& name : kept) fixture::WriteFile(bbs.Out(name), "keep");
#ifndef _WIN32  // a file of another user's
    if (geteuid() == 0) {
        kept.push_back(".BULLETIN.TXT.other1");
        fixture::WriteFile(bbs.Out(kept.back()), "keep");
        Lchown(bbs.Out(kept.back()), 12345, 12345);
    }
#endif
    auto live = std::make_unique<HeldLock>(bbs.Out(".BULLETIN.TXT.live00"));
    program_run::Outcome outcome = program_run::Run(bbs.Options());
    live.reset();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert("BULLETIN.TXT");
    EXPECT_EQ(bbs.Names(bbs.Out("")), expected);
    EXPECT_TRUE(IsNewBulletin(bbs.Bulletin()));
}

}  // namespace
