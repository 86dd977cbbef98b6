// Failures made by the host itself, never by the fault switch: read-only directories, unreadable
// files, a full device, files that are directories or pipes, and standard output that cannot be
// written. Runs that end in a run-time error take the build with the switch only for its short
// pause, and inject nothing.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"

namespace {

namespace fs = std::filesystem;

const std::string kCopyrightEnd = "Copyright (C) 1994 The PostPeak developers\r\n";
const std::string kPreviousBulletin = "An earlier bulletin\r\n";
constexpr int kNobody = 65534;

// A small BBS: one node with three boards and two days of logs, a previous bulletin in its own
// directory and a working directory for RUNERROR.LOG. Every directory is open to all, so that
// an unprivileged user can run on it.
class SmallBbs {
  public:
    SmallBbs() {
        fixture::WriteFile(Bbs("NODE1/STATUS.DAT"), fixture::StatusRecord("", "C:\\NODE1\\"));
        fixture::WriteFile(Bbs("NODE1/MBOARDS.DAT"),
                           fixture::BoardFile({{"General", 2}, {"Sysop news", 1}, {"Trade", 2}}));
        fixture::WriteFile(Bbs("NODE1/SYSOP.LOG"), fixture::DosLines({fixture::PostLine("General"),
                                                                      fixture::PostLine("Trade")}));
        fixture::WriteFile(
            Bbs("NODE1/SYSOP1.LOG"),
            fixture::DosLines({"12:00 Caller logged on", fixture::PostLine("Sysop news"),
                               fixture::PostLine("General")}));
        fixture::WriteFile(
            Bbs("POSTPEAK.CFG"),
            fixture::DosLines({"NODE1BBSDIR C:\\NODE1", "OUTPUTFILE D:\\BULLETIN.TXT", "USELOCAL",
                               "USEECHO", "TOPSL 255", "LASTLOG 2"}));
        fixture::WriteFile(BulletinPath(), kPreviousBulletin);
        fixture::MakeDirectories(dir_ / "work");
        for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::all);
        }
        // The previous bulletin is one the run's user may write, as it must be to be replaced.
        fs::permissions(BulletinPath(), static_cast<fs::perms>(0666));
        fs::permissions(dir_.path(), static_cast<fs::perms>(0755));
    }

    std::string Bbs(const std::string& relative) const { return dir_ / ("bbs/" + relative); }
    std::string Out(const std::string& relative) const { return dir_ / ("out/" + relative); }
    std::string BulletinPath() const { return Out("BULLETIN.TXT"); }
    std::string Work(const std::string& relative) const { return dir_ / ("work/" + relative); }
    std::string ErrorLogPath() const { return Work("RUNERROR.LOG"); }

    std::string Bulletin() const { return fixture::ReadFile(BulletinPath()); }
    std::string ErrorLog() const {
        return fixture::FileExists(ErrorLogPath()) ? fixture::ReadFile(ErrorLogPath()) : "";
    }
    std::vector<std::string> OutputNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    program_run::Options Options() const {
        program_run::Options options;
        options.workingDirectory = dir_ / "work";
        options.arguments = {program_run::ConfigArgument(Bbs("POSTPEAK.CFG"), "C:\\POSTPEAK.CFG")};
        options.timeoutSeconds = 30;
        options.environment = {{"POSTPEAK_DRIVE_C", dir_ / "bbs"},
                               {"POSTPEAK_DRIVE_D", dir_ / "out"}};
        return options;
    }
    // For a run that ends in a run-time error (program_run::Options::shortPause).
    program_run::Options ShortPauseOptions() const {
        program_run::Options options = Options();
        options.shortPause = true;
        return options;
    }

  private:
    fixture::TempDir dir_;
};

std::string LastEntryCode(const std::string& log) {
    size_t at = log.rfind("Runtime error     : ");
    if (at == std::string::npos) return "(none)";
    return log.substr(at + 20, log.find('.', at) - at - 20);
}

bool HasEntryFor(const std::string& log, int code, const std::string& description) {
    return LastEntryCode(log) == std::to_string(code) &&
           log.find("Error description : " + description + ".") != std::string::npos;
}

void Chmod(const std::string& path, mode_t mode) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// ---- Running as a user without privileges ----------------------------------------------------

// Root may write anywhere, so permission faults need another user: as root the program is run
// through setpriv as nobody; as anyone else, directly.
class Unprivileged {
  public:
    static bool Available(std::string& reason) {
#ifdef _WIN32
        reason = "needs a POSIX host: file modes, and setpriv for root";
        return false;
#else
        if (geteuid() != 0) return true;
        if (access("/usr/bin/setpriv", X_OK) != 0) {
            reason = "running as root and /usr/bin/setpriv is missing";
            return false;
        }
        program_run::Options probe;
        probe.binary = "/usr/bin/setpriv";
        probe.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "/bin/true"};
        if (program_run::Run(probe).exitCode != 0) {
            reason = "running as root and setpriv cannot become uid 65534";
            return false;
        }
        return true;
#endif
    }

    static program_run::Outcome Run(program_run::Options options) {
#ifndef _WIN32
        if (geteuid() == 0) {
            std::vector<std::string> arguments = {
                "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                "--clear-groups", "--", program_run::Program(options)};
            arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
            options.arguments = arguments;
            options.binary = "/usr/bin/setpriv";
        }
#endif
        return program_run::Run(options);
    }
};

class PermissionFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        if (!Unprivileged::Available(reason)) {
            std::printf("[ skipped ] permission faults: %s\n", reason.c_str());
            GTEST_SKIP() << reason;
        }
    }
    SmallBbs bbs;
};

// Whether the bulletin may be replaced is the bulletin's own protection, as on DOS, where it is
// emptied and written again; the directory's only decides how. (This run once ended with 5,
// the previous bulletin kept: the new file could not be made beside it.)
TEST_F(PermissionFaults, ReadOnlyOutputDirectoryHasAWritableBulletinWrittenInPlace) {
    Chmod(bbs.Out(""), 0555);
    program_run::Outcome outcome = Unprivileged::Run(bbs.Options());
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(bbs.Bulletin().ends_with(kCopyrightEnd)) << bbs.Bulletin();
    EXPECT_EQ(bbs.OutputNames(), std::vector<std::string>{"BULLETIN.TXT"});
    EXPECT_EQ(bbs.ErrorLog(), "");
}

// A bulletin its user may not write stays as it is, whatever the directory allows. (This run once
// replaced it, with exit code 0.)
TEST_F(PermissionFaults, ReadOnlyBulletinIsAccessDeniedAndKept) {
    for (mode_t directoryMode : {0777, 0555}) {
        SCOPED_TRACE(directoryMode);
        Chmod(bbs.Out(""), directoryMode);
        Chmod(bbs.BulletinPath(), 0444);
        program_run::Outcome outcome = Unprivileged::Run(bbs.ShortPauseOptions());
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.exitCode, 5) << outcome.errors;
        EXPECT_EQ(bbs.Bulletin(), kPreviousBulletin);
        EXPECT_EQ(fs::status(bbs.BulletinPath()).permissions(), static_cast<fs::perms>(0444));
        EXPECT_EQ(bbs.OutputNames(), std::vector<std::string>{"BULLETIN.TXT"});
        EXPECT_TRUE(HasEntryFor(bbs.ErrorLog(), 5, "File access denied")) << bbs.ErrorLog();
        fs::remove(bbs.ErrorLogPath());
    }
}

// postpeak --check judges the bulletin and RUNERROR.LOG by the rules the run writes them by, with
// the rights of the user it runs as, and ends with the code that the run then ends with.
struct CheckedWrite {
    const char* name;
    mode_t outMode;
    mode_t bulletinMode;
    mode_t workMode;
    int exitCode;
    std::string bulletin;  // the verdict on the bulletin; {out} and {work} for the directories
    std::string errorLog;
};

void PrintTo(const CheckedWrite& c, std::ostream* os) {
    *os << c.name;
}

const CheckedWrite kCheckedWrites[] = {
    {"Writable", 0777, 0666, 0777, 0, "would be replaced", "would be created"},
    {"DirectoryTakesNoNewFile", 0555, 0666, 0777, 0,
     "would be emptied and written again in place, as its directory takes no new file",
     "would be created"},
    {"ReadOnlyBulletin", 0777, 0444, 0777, 5,
     "refused, run-time error 5: host {out}/BULLETIN.TXT: permission denied", "would be created"},
    {"NoRoomForTheLog", 0777, 0666, 0555, 0, "would be replaced",
     "refused, run-time error 5: host {work}/RUNERROR.LOG: permission denied"},
};

class CheckedWrites : public PermissionFaults,
                      public ::testing::WithParamInterface<CheckedWrite> {};

TEST_P(CheckedWrites, AreJudgedAsTheRunWritesThem) {
    const CheckedWrite& c = GetParam();
    Chmod(bbs.Out(""), c.outMode);
    Chmod(bbs.BulletinPath(), c.bulletinMode);
    Chmod(bbs.Work(""), c.workMode);
    program_run::Options options = bbs.Options();
    options.arguments.insert(options.arguments.begin(), "--check");
    program_run::Outcome checked = Unprivileged::Run(options);

    EXPECT_EQ(checked.exitCode, c.exitCode) << checked.output;
    auto shown = [&](std::string text) {
        for (auto [mark, path] : {std::pair{"{out}", bbs.Out("")}, {"{work}", bbs.Work("")}}) {
            std::string directory = fs::canonical(path).string();
            for (size_t at; (at = text.find(mark)) != std::string::npos;) {
                text.replace(at, std::string(mark).size(), directory);
            }
        }
        return text;
    };
    EXPECT_NE(checked.output.find("): " + shown(c.bulletin) + "\n"), std::string::npos)
        << checked.output;
    EXPECT_NE(checked.output.find("RUNERROR.LOG): " + shown(c.errorLog) + "\n"), std::string::npos)
        << checked.output;
    EXPECT_EQ(bbs.Bulletin(), kPreviousBulletin) << "the check wrote the bulletin";
    EXPECT_EQ(bbs.ErrorLog(), "");

    EXPECT_EQ(Unprivileged::Run(bbs.ShortPauseOptions()).exitCode, c.exitCode) << "the run";
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckedWrites, ::testing::ValuesIn(kCheckedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// The run fails for want of MBOARDS.DAT (2); what becomes of the report depends on whether
// RUNERROR.LOG can be written.
struct ErrorLogCase {
    const char* name;
    mode_t workMode;
    bool existingLog;
    mode_t logMode;
    int exitCode;
    bool entryWritten;
    const char* failedReport;  // what the report failed at, when it did
};

void PrintTo(const ErrorLogCase& c, std::ostream* os) {
    *os << c.name;
}

const ErrorLogCase kErrorLogCases[] = {
    // No log and no right to make one: the screen alone tells of the error.
    {"ReadOnlyDirectoryNoLog", 0555, false, 0, 5, false, "creating"},
    // An existing log that may be written is appended to even in a read-only directory.
    {"ReadOnlyDirectoryWritableLog", 0555, true, 0666, 2, true, nullptr},
    {"ReadOnlyLog", 0777, true, 0444, 5, false, "opening"},
};

class ErrorLogPermissions : public PermissionFaults,
                            public ::testing::WithParamInterface<ErrorLogCase> {};

TEST_P(ErrorLogPermissions, ReportEndsAsTheLogAllows) {
    const ErrorLogCase& c = GetParam();
    fs::remove(bbs.Bbs("NODE1/MBOARDS.DAT"));
    std::string earlier = fixture::DosLines({"Runtime Error Log", "(earlier entries)"});
    if (c.existingLog) {
        fixture::WriteFile(bbs.ErrorLogPath(), earlier);
        Chmod(bbs.ErrorLogPath(), c.logMode);
    }
    Chmod(bbs.Work(""), c.workMode);

    program_run::Outcome outcome = Unprivileged::Run(bbs.ShortPauseOptions());
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
    EXPECT_NE(outcome.output.find("[> Runtime error     : 2."), std::string::npos)
        << outcome.output;
    // Standard error names the file that ended the run, and the one that ended its report.
    std::string told =
        "PostPeak: run-time error 2: File not found: opening C:\\NODE1\\MBOARDS.DAT "
        "(host " +
        bbs.Bbs("NODE1/MBOARDS.DAT") + ": no such file)";
    if (c.failedReport != nullptr) {
        told += std::string(" Its report failed with run-time error 5: File access denied: ") +
                c.failedReport + " RUNERROR.LOG (host " + fs::canonical(bbs.Work("")).string() +
                "/RUNERROR.LOG: permission denied)";
    }
    told += "\n";
    if (c.entryWritten) told += program_run::LoggedLine(bbs.Work(""));
    EXPECT_TRUE(program_run::SameErrors(outcome.errors, told));
    std::string log = bbs.ErrorLog();
    if (c.entryWritten) {
        EXPECT_EQ(log.rfind(earlier, 0), 0u);
        EXPECT_TRUE(HasEntryFor(log, 2, "File not found")) << log;
    } else {
        EXPECT_EQ(log, c.existingLog ? earlier : "");
    }
    EXPECT_EQ(bbs.Bulletin(), kPreviousBulletin);
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorLogPermissions, ::testing::ValuesIn(kErrorLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A node directory the user may search but not list: every name found as written, as logs named
// in capitals are; a log under another case is missing, since there is no list to find it in.
struct SearchableCase {
    const char* name;
    mode_t mode;
    std::map<std::string, int> counts;
};

void PrintTo(const SearchableCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchableNodeDirectory : public PermissionFaults,
                                public ::testing::WithParamInterface<SearchableCase> {};

TEST_P(SearchableNodeDirectory, FindsTheNamesAsWritten) {
    fixture::WriteFile(bbs.Bbs("NODE1/sysop2.log"),
                       fixture::DosLines({fixture::PostLine("Trade")}));
    Chmod(bbs.Bbs("NODE1"), GetParam().mode);
    program_run::Outcome outcome = Unprivileged::Run(bbs.Options());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(sample_bbs::RankedCounts(bbs.Bulletin()), GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SearchableNodeDirectory,
    ::testing::Values(
        SearchableCase{"Listable", 0755, {{"General", 2}, {"Sysop news", 1}, {"Trade", 2}}},
        SearchableCase{"SearchOnly", 0711, {{"General", 2}, {"Sysop news", 1}, {"Trade", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Files the user may not read: a day's log is only missing; the files the run needs end it.
struct UnreadableCase {
    const char* name;
    const char* path;  // below the BBS directory
    mode_t mode;
    int exitCode;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

const UnreadableCase kUnreadableCases[] = {
    {"SysopLog", "NODE1/SYSOP1.LOG", 0000, 0},   {"Configuration", "POSTPEAK.CFG", 0000, 5},
    {"StatusFile", "NODE1/STATUS.DAT", 0000, 5}, {"BoardFile", "NODE1/MBOARDS.DAT", 0000, 5},
    {"NodeDirectory", "NODE1", 0000, 5},  // not even to be entered
};

class Unreadable : public PermissionFaults, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(Unreadable, EndsWithTheCodeOfItsUse) {
    const UnreadableCase& c = GetParam();
    Chmod(bbs.Bbs(c.path), c.mode);
    program_run::Outcome outcome =
        Unprivileged::Run(c.exitCode == 0 ? bbs.Options() : bbs.ShortPauseOptions());
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
    if (c.exitCode == 0) {
        // Only SYSOP.LOG was read: General and Trade once each, nothing for Sysop news.
        std::string bulletin = bbs.Bulletin();
        EXPECT_TRUE(bulletin.ends_with(kCopyrightEnd));
        EXPECT_EQ(bulletin.find("Sysop news"), std::string::npos) << bulletin;
        EXPECT_EQ(bbs.ErrorLog(), "");
    } else {
        EXPECT_EQ(bbs.Bulletin(), kPreviousBulletin);
        EXPECT_TRUE(HasEntryFor(bbs.ErrorLog(), 5, "File access denied")) << bbs.ErrorLog();
    }
    EXPECT_EQ(bbs.OutputNames(), std::vector<std::string>{"BULLETIN.TXT"});
}

INSTANTIATE_TEST_SUITE_P(Cases, Unreadable, ::testing::ValuesIn(kUnreadableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Faults any user meets ---------------------------------------------------------------------

TEST(DeviceFaults, FullDeviceAsOutputFile) {
    POSTPEAK_SKIP_ON_WINDOWS("/dev/full");
    SmallBbs bbs;
    fixture::WriteFile(bbs.Bbs("POSTPEAK.CFG"),
                       fixture::DosLines({"NODE1BBSDIR C:\\NODE1", "OUTPUTFILE /dev/full",
                                          "USEECHO", "LASTLOG 2"}));
    program_run::Outcome outcome = program_run::Run(bbs.ShortPauseOptions());
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 101) << outcome.errors;
    EXPECT_TRUE(HasEntryFor(bbs.ErrorLog(), 101, "Disk write error")) << bbs.ErrorLog();
    EXPECT_EQ(bbs.Bulletin(), kPreviousBulletin);
}

// A directory where the run needs a file.
struct DirectoryCase {
    const char* name;
    std::function<std::string(const SmallBbs&)> path;
};

void PrintTo(const DirectoryCase& c, std::ostream* os) {
    *os << c.name;
}

const DirectoryCase kDirectoryCases[] = {
    {"Configuration", [](const SmallBbs& b) { return b.Bbs("POSTPEAK.CFG"); }},
    {"StatusFile", [](const SmallBbs& b) { return b.Bbs("NODE1/STATUS.DAT"); }},
    {"BoardFile", [](const SmallBbs& b) { return b.Bbs("NODE1/MBOARDS.DAT"); }},
    {"OutputFile", [](const SmallBbs& b) { return b.BulletinPath(); }},
};

class DirectoryInstead : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryInstead, IsAccessDenied) {
    SmallBbs bbs;
    std::string path = GetParam().path(bbs);
    fs::remove(path);
    fixture::MakeDirectories(path);
    program_run::Outcome outcome = program_run::Run(bbs.ShortPauseOptions());
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 5) << outcome.errors;
    EXPECT_TRUE(HasEntryFor(bbs.ErrorLog(), 5, "File access denied")) << bbs.ErrorLog();
    EXPECT_TRUE(fs::is_directory(path));
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryInstead, ::testing::ValuesIn(kDirectoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceFaults, DirectoryAsErrorLogEndsTheReport) {
    SmallBbs bbs;
    fs::remove(bbs.Bbs("NODE1/MBOARDS.DAT"));
    fixture::MakeDirectories(bbs.ErrorLogPath());
    program_run::Outcome outcome = program_run::Run(bbs.Options());
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 5) << outcome.errors;
    EXPECT_NE(outcome.output.find("[> Runtime error     : 2."), std::string::npos);
    EXPECT_TRUE(fs::is_empty(bbs.ErrorLogPath()));
}

// A sysop log that is no regular file counts as missing, and the run never waits on it.
struct OddLogCase {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* posixNeed = nullptr;  // what only a POSIX host has, if the case needs it
};

void PrintTo(const OddLogCase& c, std::ostream* os) {
    *os << c.name;
}

void MakeFifo(const std::string& path) {
#ifdef _WIN32
    FAIL() << "no FIFOs on Windows: " << path;
#else
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
#endif
}

const OddLogCase kOddLogCases[] = {
    {"FifoWithoutWriter", MakeFifo, "FIFOs"},
    {"Directory", [](const std::string& p) { fixture::MakeDirectories(p); }},
    {"EndlessDevice", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
     "/dev/zero"},
    {"DanglingLink", [](const std::string& p) { fs::create_symlink("nowhere/SYSOP1.LOG", p); },
     "symbolic links"},
};

class OddLog : public ::testing::TestWithParam<OddLogCase> {};

TEST_P(OddLog, CountsAsMissing) {
    if (GetParam().posixNeed != nullptr) POSTPEAK_SKIP_ON_WINDOWS(GetParam().posixNeed);
    SmallBbs bbs;
    std::string log = bbs.Bbs("NODE1/SYSOP1.LOG");
    fs::remove(log);
    program_run::Outcome missing = program_run::Run(bbs.Options());
    ASSERT_EQ(missing.exitCode, 0) << missing.errors;
    std::string expected = bbs.Bulletin();

    GetParam().make(log);
    program_run::Options options = bbs.Options();
    options.timeoutSeconds = 20;
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.signal, 0) << "the run had to be killed: it waited on the log";
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(bbs.Bulletin(), expected);
    EXPECT_EQ(bbs.ErrorLog(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, OddLog, ::testing::ValuesIn(kOddLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard output that cannot take the screen: the bulletin work is done, and the run still ends
// badly, with 101 rather than 0 and never by a signal. A run that failed keeps its own code.
struct ScreenCase {
    const char* name;
    std::function<void(program_run::Options&)> redirect;
    const char* posixNeed = nullptr;  // what only a POSIX host has, if the case needs it
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

const ScreenCase kScreenCases[] = {
    {"Closed", [](program_run::Options& o) { o.closedOutput = true; }},
    {"FullDevice", [](program_run::Options& o) { o.outputPath = "/dev/full"; }, "/dev/full"},
    {"BrokenPipe", [](program_run::Options& o) { o.brokenPipeOutput = true; }},
};

class UnwritableScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(UnwritableScreen, RunEndsWithWriteError) {
    if (GetParam().posixNeed != nullptr) POSTPEAK_SKIP_ON_WINDOWS(GetParam().posixNeed);
    SmallBbs bbs;
    program_run::Options options = bbs.Options();
    GetParam().redirect(options);
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 101);
    EXPECT_NE(outcome.errors.find("run-time error 101: Disk write error."), std::string::npos)
        << outcome.errors;
    std::string bulletin = bbs.Bulletin();
    EXPECT_TRUE(bulletin.ends_with(kCopyrightEnd)) << bulletin;
    EXPECT_NE(bulletin.find("General"), std::string::npos);
    EXPECT_EQ(bbs.OutputNames(), std::vector<std::string>{"BULLETIN.TXT"});
    // Its report would begin on the screen that cannot be written, so it stops before the log.
    EXPECT_EQ(bbs.ErrorLog(), "");
}

TEST_P(UnwritableScreen, UsageScreenEndsWithWriteError) {
    if (GetParam().posixNeed != nullptr) POSTPEAK_SKIP_ON_WINDOWS(GetParam().posixNeed);
    SmallBbs bbs;
    program_run::Options options = bbs.Options();
    options.arguments.clear();
    GetParam().redirect(options);
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 101);
}

TEST_P(UnwritableScreen, FailedRunKeepsItsCode) {
    if (GetParam().posixNeed != nullptr) POSTPEAK_SKIP_ON_WINDOWS(GetParam().posixNeed);
    SmallBbs bbs;
    fs::remove(bbs.Bbs("NODE1/MBOARDS.DAT"));
    program_run::Options options = bbs.ShortPauseOptions();
    GetParam().redirect(options);
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(HasEntryFor(bbs.ErrorLog(), 2, "File not found")) << bbs.ErrorLog();
    EXPECT_EQ(bbs.Bulletin(), kPreviousBulletin);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableScreen, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
