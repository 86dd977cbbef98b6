// What a run tells the sysop on standard error: a run-time error's line names the file, the
// operation and the host's reason; a run that succeeds warns of what made its bulletin poorer than
// it looks; --help and --version print their text and run nothing. Also the mends of the
// configuration's text: a byte order mark, and a blank after a path.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"

namespace {

namespace fs = std::filesystem;

using sample_bbs::Bbs;

// Two nodes, two echo boards, a post to each in a day's log; the configuration's extra lines
// begin at line 5.
void TwoNodes(const Bbs& bbs) {
    bbs.AddNode(1);
    bbs.AddNode(2);
    bbs.SetBoards({{"General"}, {"Chat"}});
    bbs.WriteLog(1, 0, {fixture::PostLine("General")});
    bbs.WriteLog(2, 0, {fixture::PostLine("Chat")});
}

void NodeTwoLogs(const Bbs& bbs, const std::string& dataDirectory) {
    fixture::WriteFile(bbs.HostDirectory(2) + "/status.dat",
                       fixture::StatusRecord("", dataDirectory));
}

struct Told {
    const char* name;
    std::function<void(const Bbs&)> change;  // after TwoNodes
    std::vector<std::string> extraLines;     // after the configuration's usual four
    int exitCode;
    std::string errors;  // all of standard error; {root} stands for the BBS's directory
    std::map<std::string, std::string> environment = {};  // {root} likewise
    std::vector<std::string> arguments = {"postpeak.cfg"};
    std::string outputPath = "";
    bool logRefused = false;  // RUNERROR.LOG cannot be written
};

void PrintTo(const Told& c, std::ostream* os) {
    *os << c.name;
}

const std::string kNoMapping =
    "drive D: has no mapping: set POSTPEAK_DRIVE_D to the host directory mounted as D:";

const std::string kWarning = "PostPeak: warning: ";
const std::string kNoFirstNode =
    kWarning +
    "NODE1BBSDIR is not set, nor MAINBBSDIR: node 1's directory is UNDEFINED, so its STATUS.DAT "
    "is looked for as UNDEFINED\\STATUS.DAT\n";
const std::string kNoOutputFile = kWarning +
                                  "OUTPUTFILE is not set: the bulletin goes to UNDEFINED (host "
                                  "{root}/UNDEFINED), in the working directory\n";
const std::string kUndefinedStatus =
    "PostPeak: run-time error 3: Path not found: opening UNDEFINED\\STATUS.DAT (host "
    "{root}/UNDEFINED/STATUS.DAT: no directory UNDEFINED)\n";

std::string NoFile(const std::string& name) {
    return "PostPeak: run-time error 2: File not found: opening " + name + " (host {root}/" + name +
           ": no such file)\n";
}

std::string NotAnOption(const std::string& word) {
    return "postpeak: " + word + " is not an option; see postpeak --help\n";
}

const Told kFailures[] = {
    {"OutputDirectoryMissing",
     nullptr,
     {"OUTPUTFILE C:\\POD\\BULL\\TOP.ASC"},
     3,
     "PostPeak: run-time error 3: Path not found: creating C:\\POD\\BULL\\TOP.ASC (host "
     "{root}/c/pod/BULL/TOP.ASC: no directory pod/BULL)\n"},
    {"OutputOnUnmappedDrive",
     nullptr,
     {"OUTPUTFILE D:\\TOP.ASC"},
     15,
     "PostPeak: run-time error 15: Invalid drive number: creating D:\\TOP.ASC (" + kNoMapping +
         ")\n"},
    // A wrong node 1 and a wrong node 2 no longer read alike.
    {"FirstNodeDirectoryWrong",
     nullptr,
     {"NODE1BBSDIR C:\\POD\\NODE7\\"},
     3,
     "PostPeak: run-time error 3: Path not found: opening C:\\POD\\NODE7\\STATUS.DAT (host "
     "{root}/c/pod/NODE7/STATUS.DAT: no directory pod/NODE7)\n"},
    {"SecondNodeDirectoryWrong",
     nullptr,
     {"NODE2BBSDIR C:\\POD\\NODE8"},
     3,
     "PostPeak: run-time error 3: Path not found: opening C:\\POD\\NODE8\\STATUS.DAT (host "
     "{root}/c/pod/NODE8/STATUS.DAT: no directory pod/NODE8)\n"},
    {"NodeOnUnmappedDrive",
     nullptr,
     {"NODE2BBSDIR D:\\NODE2\\"},
     15,
     "PostPeak: run-time error 15: Invalid drive number: opening D:\\NODE2\\STATUS.DAT (" +
         kNoMapping + ")\n"},
    {"DriveDirectoryMissing",
     nullptr,
     {},
     3,
     "PostPeak: run-time error 3: Path not found: opening C:\\POD\\NODE1\\STATUS.DAT (host "
     "{root}/cc/POD/NODE1/STATUS.DAT: no directory {root}/cc (POSTPEAK_DRIVE_C))\n",
     {{"POSTPEAK_DRIVE_C", "{root}/cc"}}},
    {"ConfigurationOnUnmappedDrive",
     nullptr,
     {},
     15,
     "PostPeak: run-time error 15: Invalid drive number: opening D:\\POSTPEAK.CFG (" + kNoMapping +
         ")\n",
     {},
     {"D:\\POSTPEAK.CFG"}},
    {"BoardFileMissing",
     [](const Bbs& bbs) { fs::remove(bbs.HostDirectory(1) + "/mboards.dat"); },
     {},
     2,
     "PostPeak: run-time error 2: File not found: opening C:\\POD\\NODE1\\MBOARDS.DAT (host "
     "{root}/c/pod/node1/MBOARDS.DAT: no such file)\n"},
    {"BulletinIsADirectory",
     [](const Bbs& bbs) { fixture::MakeDirectories(bbs.root() + "/c/pod/bulletin.txt"); },
     {},
     5,
     "PostPeak: run-time error 5: File access denied: creating C:\\POD\\BULLETIN.TXT (host "
     "{root}/c/pod/bulletin.txt: a directory, not a file)\n"},
    {"DiskFull",
     nullptr,
     {},
     101,
     "PostPeak: run-time error 101: Disk write error: writing C:\\POD\\BULLETIN.TXT (host "
     "{root}/c/pod/BULLETIN.TXT: no space left on device)\n",
     {{"POSTPEAK_FAULT", "flush:1:ENOSPC"}}},
    {"BulletinNotPutInPlace",
     nullptr,
     {},
     17,
     "PostPeak: run-time error 17: Cannot rename across drives: replacing C:\\POD\\BULLETIN.TXT "
     "(host {root}/c/pod/BULLETIN.TXT: invalid cross-device link)\n",
     {{"POSTPEAK_FAULT", "rename:1:EXDEV"}}},
    {"ScreenNotWritten",
     nullptr,
     {},
     101,
     "PostPeak: run-time error 101: Disk write error. The screen could not be written to standard "
     "output.\n",
     {},
     {"postpeak.cfg"},
     "/dev/full"},
    // DOS opens its device for a device name, whatever its extension: never a file to write, nor
    // a port; a missing directory or a device name for one is no directory.
    {"BulletinIsADosDevice",
     nullptr,
     {"OUTPUTFILE C:\\POD\\com1.asc"},
     5,
     "PostPeak: run-time error 5: File access denied: creating C:\\POD\\COM1.ASC (a DOS device "
     "name)\n"},
    {"BulletinInAMissingDirectoryUnderADeviceName",
     nullptr,
     {"OUTPUTFILE C:\\POD\\BULL\\NUL.ASC"},
     3,
     "PostPeak: run-time error 3: Path not found: creating C:\\POD\\BULL\\NUL.ASC (host "
     "{root}/c/pod/BULL/NUL.ASC: no directory pod/BULL)\n"},
    {"BulletinInADirectoryOfADeviceName",
     [](const Bbs& bbs) { fixture::MakeDirectoryAsNamed(bbs.root() + "/c/pod/con"); },
     {"OUTPUTFILE C:\\POD\\CON\\TOP.ASC"},
     3,
     "PostPeak: run-time error 3: Path not found: creating C:\\POD\\CON\\TOP.ASC (host "
     "{root}/c/pod/CON/TOP.ASC: CON is a DOS device name)\n"},
    // A warning often tells why the run failed, so the warnings come before the failure line.
    {"WarningsBeforeTheFailure",
     [](const Bbs& bbs) { fs::remove(bbs.HostDirectory(1) + "/mboards.dat"); },
     {"TOPLEVEL 255"},
     2,
     "PostPeak: warning: line 5: no keyword in \"TOPLEVEL 255\"\n"
     "PostPeak: run-time error 2: File not found: opening C:\\POD\\NODE1\\MBOARDS.DAT (host "
     "{root}/c/pod/node1/MBOARDS.DAT: no such file)\n"},
    // Node 1's directory misspelt, left out, or in a file saved as UTF-16: the default UNDEFINED
    // fails, and the warnings say why.
    {"FirstNodeDirectoryMisspelt",
     [](const Bbs& bbs) {
         fixture::WriteFile(bbs.root() + "/postpeak.cfg",
                            "NODE1BBSDR C:\\POD\\NODE1\\\nUSEECHO\nOUTPUTFILE C:\\POD\\B.TXT\n");
     },
     {},
     3,
     kWarning + "line 1: NODE1BBSDR: did you mean NODE1BBSDIR?\n" + kNoFirstNode +
         kUndefinedStatus},
    {"FirstNodeDirectoryLeftOut",
     [](const Bbs& bbs) {
         fixture::WriteFile(bbs.root() + "/postpeak.cfg",
                            "NODE2BBSDIR C:\\POD\\NODE2\\\nOUTPUTFILE C:\\POD\\B.TXT\n");
     },
     {},
     3,
     kNoFirstNode + kUndefinedStatus},
    {"ConfigurationInUtf16",
     [](const Bbs& bbs) {
         std::string wide = "\xFF\xFE";
         for (char c : std::string("NODE1BBSDIR C:\\POD\\NODE1\\\r\nUSEECHO\r\n")) {
             wide += std::string{c, '\0'};
         }
         fixture::WriteFile(bbs.root() + "/postpeak.cfg", wide);
     },
     {},
     3,
     kWarning +
         "the configuration is saved as UTF-16 (as Notepad's \"Unicode\" saves it), in which no "
         "keyword can be read: save it as ASCII or code page 437 (iconv -f UTF-16 -t CP437)\n" +
         kNoOutputFile + kNoFirstNode + kUndefinedStatus},
    // "Invalid values!" with the keywords, their lines and the range they must keep.
    {"LogRangeOutOfBounds",
     nullptr,
     {"FIRSTLOG 9", "LASTLOG 3"},
     1,
     kWarning + "FIRSTLOG 9 (line 5) and LASTLOG 3 (line 6) must keep 0 <= FIRSTLOG <= LASTLOG <= "
                "255; no bulletin was written\nPostPeak: Invalid values!\n"},
    {"LogRangeLastBelowTheDefaultFirst",
     nullptr,
     {"LASTLOG -1"},
     1,
     kWarning + "FIRSTLOG 0 (the default) and LASTLOG -1 (line 5) must keep 0 <= FIRSTLOG <= "
                "LASTLOG <= 255; no bulletin was written\nPostPeak: Invalid values!\n"},
#ifndef _WIN32  // no shell there takes the backslashes, and C:NAME is a path of its own
    // An unquoted DOS path reaches the program without its backslashes.
    {"DosPathWithoutItsBackslashes",
     nullptr,
     {},
     2,
     kWarning +
         "C:PODPOSTPEAK.CFG looks like a DOS path whose backslashes the shell took away: quote the "
         "path, as in postpeak 'C:\\POD\\POSTPEAK.CFG'\n"
         "PostPeak: run-time error 2: File not found: opening C:PODPOSTPEAK.CFG (host "
         "{root}/c/PODPOSTPEAK.CFG: no such file)\n",
     {},
     {"C:PODPOSTPEAK.CFG"}},
#endif
    // A first word that names no file and looks like an option still fails as a missing
    // configuration, and the line after the failure says how the options are used.
    {"MistypedOption", nullptr, {}, 2, NoFile("-v") + NotAnOption("-v"), {}, {"-v"}},
    {"MisspeltOption", nullptr, {}, 2, NoFile("--hlep") + NotAnOption("--hlep"), {}, {"--hlep"}},
    {"HelpWithAFile",
     nullptr,
     {},
     2,
     NoFile("--help") + "postpeak: --help is given alone: postpeak --help\n",
     {},
     {"--help", "postpeak.cfg"}},
    {"VersionWithAWord",
     nullptr,
     {},
     2,
     NoFile("--version") + "postpeak: --version is given alone: postpeak --version\n",
     {},
     {"--version", "x"}},
    {"CheckWithoutAFile",
     nullptr,
     {},
     2,
     NoFile("--check") +
         "postpeak: --check takes one configuration file: postpeak --check CONFIG\n",
     {},
     {"--check"}},
    // A report that fails is said even when its code is the error's own.
    {"ReportFailedWithTheErrorsCode",
     [](const Bbs& bbs) {
         fixture::MakeDirectories(bbs.root() + "/c/pod/bulletin.txt");
         fixture::MakeDirectories(bbs.root() + "/RUNERROR.LOG");
     },
     {},
     5,
     "PostPeak: run-time error 5: File access denied: creating C:\\POD\\BULLETIN.TXT (host "
     "{root}/c/pod/bulletin.txt: a directory, not a file) Its report failed with run-time error 5: "
     "File access denied: opening RUNERROR.LOG (host {root}/RUNERROR.LOG: a directory, not a "
     "file)\n",
     {},
     {"postpeak.cfg"},
     "",
     true},
};

const std::string kEmpty = kWarning + "the bulletin lists no base: ";

std::vector<std::string> ManyLines(int count) {
    return std::vector<std::string>(static_cast<size_t>(count), "X");
}

std::string ManyWarnings() {
    std::string text;
    for (int line = 5; line < 25; ++line) {
        text += kWarning + "line " + std::to_string(line) + ": no keyword in \"X\"\n";
    }
    return text + kWarning + "5 more warnings left out\n";
}

const Told kWarnings[] = {
    {"NothingToTell", nullptr, {}, 0, ""},
    {"NodeWithoutLogs",
     [](const Bbs& bbs) { fs::remove(bbs.HostDirectory(2) + "/sysop.log"); },
     {},
     0,
     kWarning + "node 2 has no sysop log SYSOP.LOG to SYSOP7.LOG in C:\\POD\\NODE2\\ (host "
                "{root}/c/pod/node2)\n"},
    {"OneDayWithoutItsLog",
     nullptr,
     {"FIRSTLOG 3", "LASTLOG 3"},
     0,
     kWarning +
         "node 1 has no sysop log SYSOP3.LOG in C:\\POD\\NODE1\\ (host {root}/c/pod/node1)\n" +
         kWarning +
         "node 2 has no sysop log SYSOP3.LOG in C:\\POD\\NODE2\\ (host {root}/c/pod/node2)\n" +
         kEmpty + "no post to the 2 boards counted was found in the sysop logs\n"},
    {"LogDirectoryMissing",
     [](const Bbs& bbs) { NodeTwoLogs(bbs, "C:\\POD\\LOGS2\\"); },
     {},
     0,
     kWarning + "node 2 has no sysop log SYSOP.LOG to SYSOP7.LOG in C:\\POD\\LOGS2\\ (host "
                "{root}/c/pod/LOGS2: no directory pod/LOGS2)\n"},
    {"LogsOnUnmappedDrive",
     [](const Bbs& bbs) { NodeTwoLogs(bbs, "D:\\LOGS\\NODE2\\"); },
     {},
     0,
     kWarning + "node 2 has no sysop log SYSOP.LOG to SYSOP7.LOG in D:\\LOGS\\NODE2\\ (" +
         kNoMapping + ")\n"},
    {"LogDirectoryWithoutBackslash",
     [](const Bbs& bbs) { NodeTwoLogs(bbs, "C:\\POD\\NODE2"); },
     {},
     0,
     kWarning + "node 2 has no sysop log SYSOP.LOG to SYSOP7.LOG in C:\\POD\\NODE2 (host "
                "{root}/c/pod/node2); no \\ ends it, so the logs are looked for as "
                "C:\\POD\\NODE2SYSOP.LOG and so on\n"},
    {"UnreadableLog",
     [](const Bbs& bbs) { fixture::MakeDirectories(bbs.HostDirectory(1) + "/sysop3.log"); },
     {},
     0,
     kWarning +
         "node 1: sysop log C:\\POD\\NODE1\\SYSOP3.LOG (host {root}/c/pod/node1/sysop3.log: a "
         "directory, not a file) could not be read; it counts as a day without posts\n"},
    {"UnreadableLogs",
     [](const Bbs& bbs) {
         fixture::MakeDirectories(bbs.HostDirectory(1) + "/sysop3.log");
#ifdef _WIN32  // no FIFOs: a second directory
         fixture::MakeDirectories(bbs.HostDirectory(1) + "/sysop5.log");
#else
         ASSERT_EQ(mkfifo((bbs.HostDirectory(1) + "/sysop5.log").c_str(), 0644), 0);
#endif
     },
     {},
     0,
     kWarning +
         "node 1: 2 sysop logs could not be read, the first C:\\POD\\NODE1\\SYSOP3.LOG (host "
         "{root}/c/pod/node1/sysop3.log: a directory, not a file); they count as days without "
         "posts\n"},
    {"NoBoardKind",
     [](const Bbs& bbs) {
         fixture::WriteFile(bbs.root() + "/postpeak.cfg",
                            "NODE1BBSDIR C:\\POD\\NODE1\\\nOUTPUTFILE C:\\POD\\BULLETIN.TXT\n");
     },
     {},
     0,
     kEmpty + "no board kind is counted: USELOCAL, USEECHO, USENET and USEGROUP are all off\n"},
    {"NoBoardOfTheKind",
     [](const Bbs& bbs) {
         bbs.SetBoards({{"General", 1}, {"Chat", 3}});
     },
     {},
     0,
     kEmpty + "no board of the 2 in MBOARDS.DAT is of a kind counted (USEECHO)\n"},
    {"LevelAboveTopsl",
     [](const Bbs& bbs) {
         bbs.SetBoards({{"General", 2, '@', 10}, {"Chat", 1, '@', 0}});
     },
     {},
     0,
     kEmpty + "1 board is of the kinds counted, none of a level of at most TOPSL 0 (TOPSL 255 "
              "admits every level)\n"},
    {"FlagNotCounted",
     [](const Bbs& bbs) {
         bbs.SetBoards({{"General", 2, 'B'}, {"Chat", 2, 'C'}});
     },
     {"USEFLAG A"},
     0,
     kEmpty + "2 boards are of the kinds and levels counted, none of a flag letter counted (@A)\n"},
    {"NoPosts",
     [](const Bbs& bbs) {
         bbs.WriteLog(1, 0, {"08:00  Caller logged on"});
         bbs.WriteLog(2, 0, {"08:00  Caller logged on"});
     },
     {},
     0,
     kEmpty + "no post to the 2 boards counted was found in the sysop logs\n"},
    {"EmptyBoardFile",
     [](const Bbs& bbs) { fixture::WriteFile(bbs.HostDirectory(1) + "/mboards.dat", ""); },
     {},
     0,
     kEmpty + "C:\\POD\\NODE1\\MBOARDS.DAT (host {root}/c/pod/node1/mboards.dat) holds no board\n"},
    {"NumbasesZero", nullptr, {"NUMBASES 0"}, 0, kEmpty + "NUMBASES is 0\n"},
    {"LineWithoutKeyword",
     nullptr,
     {"USEECHO", "TOPLEVEL 255"},
     0,
     kWarning + "line 6: no keyword in \"TOPLEVEL 255\"\n"},
    {"NumberNotWhole",
     nullptr,
     {"TOPSL 255 ; all levels"},
     0,
     kWarning + "line 5: TOPSL \"255 ; all levels\" is not a whole number: 0 used\n"},
    // In the order the run meets them.
    {"KeywordWithoutValue",
     nullptr,
     {"NUMBASES"},
     0,
     kWarning + "line 5: NUMBASES has no value: 0 used\n" + kEmpty + "NUMBASES is 0\n"},
    // A node directory under a DOS name in code page 437 (N\x99DE2, NÖDE2) that the emulator keeps
    // in UTF-8.
    {"NodeDirectoryNamedInCodePage437",
     [](const Bbs& bbs) {
         fs::rename(bbs.HostDirectory(2), fs::u8path(bbs.root() + "/c/pod/N\xC3\x96"
                                                                  "DE2"));
         fixture::WriteFile(bbs.root() + "/postpeak.cfg",
                            "NODE1BBSDIR C:\\POD\\NODE1\\\nNODE2BBSDIR C:\\POD\\N\x99"
                            "DE2\\\n"
                            "USEECHO\nOUTPUTFILE C:\\POD\\BULLETIN.TXT\n");
         fixture::WriteFile(bbs.root() + "/c/pod/made/status.dat",
                            fixture::StatusRecord("",
                                                  "C:\\POD\\N\x99"
                                                  "DE2\\"));
         fs::rename(bbs.root() + "/c/pod/made/status.dat",
                    fs::u8path(bbs.root() + "/c/pod/N\xC3\x96"
                                            "DE2/status.dat"));
     },
     {},
     0,
     ""},
    // As DOS, NUL takes the bulletin and keeps nothing.
    {"BulletinToTheNulDevice",
     nullptr,
     {"OUTPUTFILE C:\\POD\\NUL.ASC"},
     0,
     kWarning + "no bulletin is written: C:\\POD\\NUL.ASC is DOS's device NUL, which discards "
                "it\n"},
    {"TooManyWarnings", nullptr, ManyLines(25), 0, ManyWarnings()},
    // A misspelt OUTPUTFILE: the bulletin goes to the file UNDEFINED in the working directory.
    {"OutputFileMisspelt",
     [](const Bbs& bbs) {
         fixture::WriteFile(bbs.root() + "/postpeak.cfg",
                            "NODE1BBSDIR C:\\POD\\NODE1\\\nUSEECHO\nOUTPTFILE C:\\POD\\B.TXT\n");
     },
     {},
     0,
     kWarning + "line 3: OUTPTFILE: did you mean OUTPUTFILE?\n" + kNoOutputFile},
    {"EqualsSignAfterKeyword",
     nullptr,
     {"NUMBASES=5"},
     0,
     kWarning +
         "line 5: NUMBASES is followed by \"=\" where one blank must stand, as in "
         "\"NUMBASES 5\": 0 used\n" +
         kEmpty + "NUMBASES is 0\n"},
    {"TabAfterKeyword",
     nullptr,
     {"TOPSL\t255"},
     0,
     kWarning + "line 5: TOPSL is followed by a tab where one blank must stand, as in "
                "\"TOPSL 255\": 0 used\n"},
    {"IndentedKeyword",
     nullptr,
     {"  TOPSL 255"},
     0,
     kWarning + "line 5: TOPSL must stand in column 1, with no blank or tab before it, as in "
                "\"TOPSL 255\": 0 used\n"},
};

class ToldOnStandardError : public testing::TestWithParam<Told> {};

TEST_P(ToldOnStandardError, InOneLineEach) {
    const Told& c = GetParam();
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    TwoNodes(bbs);
    bbs.WriteConfig({1, 2}, c.extraLines);
    if (c.change) c.change(bbs);

    program_run::Options options{.workingDirectory = dir.path(),
                                 .arguments = c.arguments,
                                 .environment = {{"POSTPEAK_DRIVE_C", dir / "c"}},
                                 .shortPause = c.exitCode != 0,
                                 .outputPath = c.outputPath};
    for (const auto& [name, value] : c.environment) {
        options.environment[name] = fixture::WithRoot(value, dir.path());
    }
    program_run::Outcome outcome = program_run::Run(options);

    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.output;
    // A run that ends in a run-time error logs it as before, and the last line says where; one
    // that succeeds logs nothing, and so does one whose screen could not be shown at its end.
    bool logged = c.exitCode > 1 && c.outputPath.empty() && !c.logRefused;
    std::string errors = fixture::WithRoot(c.errors, dir.path());
    if (logged) errors += program_run::LoggedLine(dir.path());
    EXPECT_TRUE(program_run::SameErrors(outcome.errors, errors));
    EXPECT_EQ(fs::is_regular_file(dir / "RUNERROR.LOG"), logged);
}

INSTANTIATE_TEST_SUITE_P(Failures, ToldOnStandardError, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Warnings, ToldOnStandardError, testing::ValuesIn(kWarnings),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The configuration's text ---

// The bulletin of a run, or "" when none was written.
std::string BulletinOf(const Bbs& bbs) {
    return fixture::FileExists(bbs.BulletinPath()) ? fixture::ReadFile(bbs.BulletinPath()) : "";
}

TEST(ConfigurationText, AByteOrderMarkLeavesTheFirstLineAComment) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    TwoNodes(bbs);
    bbs.SetBoards({{"General", 1}, {"Chat", 2}});  // a local and an echo board
    fixture::WriteFile(
        dir / "postpeak.cfg",
        "\xEF\xBB\xBF; we leave USEECHO off\nNODE1BBSDIR C:\\POD\\NODE1\\\n"
        "NODE2BBSDIR C:\\POD\\NODE2\\\nUSELOCAL\nOUTPUTFILE C:\\POD\\BULLETIN.TXT\n");

    program_run::Outcome outcome = bbs.Run();

    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(sample_bbs::RankedCounts(BulletinOf(bbs)),
              (std::map<std::string, int>{{"General", 1}}));
}

// The BBS shows the bulletin by its DOS name, which has no trailing blanks; a blank after the
// path must replace that bulletin, not write another file beside it.
TEST(ConfigurationText, ABlankAfterThePathReplacesTheBulletin) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    TwoNodes(bbs);
    bbs.WriteConfig({1, 2}, {"OUTPUTFILE C:\\POD\\BULLETIN.TXT "});
    fixture::WriteFile(bbs.BulletinPath(), "yesterday's bulletin\r\n");

    program_run::Outcome outcome = bbs.Run();

    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(sample_bbs::RankedCounts(BulletinOf(bbs)),
              (std::map<std::string, int>{{"General", 1}, {"Chat", 1}}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "c/pod")) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"BULLETIN.TXT"});
}

// --- --help and --version ---

struct Asked {
    const char* name;
    std::vector<std::string> arguments;
    std::string beginning;  // of standard output
};

void PrintTo(const Asked& c, std::ostream* os) {
    *os << c.name;
}

class InformationWords : public testing::TestWithParam<Asked> {};

TEST_P(InformationWords, PrintTheirTextAndRunNothing) {
    fixture::TempDir dir;
    program_run::Outcome outcome =
        program_run::Run({.workingDirectory = dir.path(), .arguments = GetParam().arguments});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.output.rfind(GetParam().beginning, 0), 0u) << outcome.output;
    EXPECT_TRUE(fs::is_empty(dir.path())) << "no RUNERROR.LOG, no bulletin";
}

INSTANTIATE_TEST_SUITE_P(
    Words, InformationWords,
    testing::Values(Asked{"Help", {"--help"}, "Usage: postpeak CONFIG\n"},
                    Asked{"ShortHelp", {"-h"}, "Usage: postpeak CONFIG\n"},
                    Asked{"QuestionMark", {"-?"}, "Usage: postpeak CONFIG\n"},
                    Asked{"DosHelp", {"/?"}, "Usage: postpeak CONFIG\n"},
                    Asked{"BlankAfterTheWord", {"--help", ""}, "Usage: postpeak CONFIG\n"},
                    Asked{"Version", {"--version"}, "postpeak 2.2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InformationWords, HelpNamesTheKeywordsDrivesAndExitCodes) {
    program_run::Outcome outcome = program_run::Run({.arguments = {"--help"}});
    for (const char* part :
         {"OUTPUTFILE", "NODE5BBSDIR", "USEGROUP", "NOGLOBALFLAG", "USEFLAG", "LASTLOG", "NUMBASES",
          "POSTNUMBERCOLOR", "POSTPEAK_DRIVE_X", "Exit codes", "RUNERROR.LOG", "postpeak(1)"}) {
        EXPECT_NE(outcome.output.find(part), std::string::npos) << part;
    }
    for (size_t start = 0, end; start < outcome.output.size(); start = end + 1) {
        end = outcome.output.find('\n', start);
        EXPECT_LE(end - start, 79u) << outcome.output.substr(start, end - start);
    }
}

TEST(InformationWords, VersionNamesTheCommitWhenTheBuildKnowsIt) {
    std::string output = program_run::Run({.arguments = {"--version"}}).output;
    std::string first = output.substr(0, output.find('\n'));
    if (first == "postpeak 2.2") return;  // a build from sources outside git
    const std::string before = "postpeak 2.2 (commit ";
    ASSERT_TRUE(first.starts_with(before) && first.ends_with(")")) << output;
    std::string commit = first.substr(before.size(), first.size() - before.size() - 1);
    EXPECT_GE(commit.size(), 4u) << output;
    EXPECT_EQ(commit.find_first_not_of("0123456789abcdef"), std::string::npos) << output;
}

// As GNU tools print them: the copyright, the licence and the warranty under the version; where
// to report a fault at the end of the help.
TEST(InformationWords, VersionAndHelpSayTheLicenceAndWhereToReportAFault) {
    std::string version = program_run::Run({.arguments = {"--version"}}).output;
    EXPECT_EQ(version.substr(version.find('\n') + 1),
              "Copyright (C) 2026 The PostPeak developers.\n"
              "License MIT: <https://opensource.org/licenses/MIT>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
    std::string help = program_run::Run({.arguments = {"--help"}}).output;
    EXPECT_TRUE(
        help.ends_with("Report a fault to <postpeak@example.org>, with the RUNERROR.LOG "
                       "entry and\nwhat postpeak --version says.\n"))
        << help;
    EXPECT_NE(help.find("postpeak --check CONFIG"), std::string::npos) << help;
}

// The RUNERROR.LOG entry of a mistyped option ends with the same advice as standard error, after
// the screen capture, where the header would leave the sysop to notify the author alone.
TEST(InformationWords, MistypedOptionEndsItsLogEntryWithTheAdvice) {
    fixture::TempDir dir;
    program_run::Outcome outcome =
        program_run::Run({.workingDirectory = dir.path(), .arguments = {"-v"}, .shortPause = true});
    EXPECT_EQ(outcome.exitCode, 2);
    std::string log = fixture::ReadFile(dir / "RUNERROR.LOG");
    EXPECT_TRUE(log.ends_with("[ End of Screen Capture ]" + std::string(27, '\xC4') +
                              "\r\npostpeak: -v is not an option; see postpeak --help\r\n"))
        << log.substr(log.size() - std::min<size_t>(log.size(), 200));
    // A configuration really named -v is run, and its failures carry no such advice.
    fixture::WriteFile(dir / "-v", "NODE1BBSDIR C:\\NONE\\\n");
    outcome = program_run::Run({.workingDirectory = dir.path(),
                                .arguments = {"-v"},
                                .environment = {{"POSTPEAK_DRIVE_C", dir.path()}},
                                .shortPause = true});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.errors.find("not an option"), std::string::npos) << outcome.errors;
}

// A configuration file that bears the name is run, as it always was; so is the word that is not
// the only one, which is then taken as a configuration file's name.
struct NotAsked {
    const char* name;
    std::vector<std::string> arguments;
    const char* file;  // made in the working directory first, or nullptr
    int exitCode;
    const char* shown;  // the configuration file's name on the screen
};

void PrintTo(const NotAsked& c, std::ostream* os) {
    *os << c.name;
}

class InformationWordsAsFiles : public testing::TestWithParam<NotAsked> {};

TEST_P(InformationWordsAsFiles, AreRun) {
    const NotAsked& c = GetParam();
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    TwoNodes(bbs);
    bbs.WriteConfig({1, 2});
    if (c.file != nullptr) fs::copy_file(dir / "postpeak.cfg", dir / c.file);
    program_run::Options options{.workingDirectory = dir.path(),
                                 .arguments = c.arguments,
                                 .environment = {{"POSTPEAK_DRIVE_C", dir / "c"}},
                                 .shortPause = c.exitCode != 0};
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
    EXPECT_NE(outcome.output.find(std::string("[> Scanning text configuration file from \"") +
                                  c.shown + "\"."),
              std::string::npos)
        << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(
    Words, InformationWordsAsFiles,
    testing::Values(
        NotAsked{"HelpFile", {"--help"}, "--help", 0, "--HELP"},
        NotAsked{"VersionFile", {"--version"}, "--version", 0, "--VERSION"},
        NotAsked{"CheckFile", {"--check", "postpeak.cfg"}, "--check", 0, "--CHECK"},
        // DOS names are found whatever their case.
        NotAsked{"ShortHelpFileInCapitals", {"-h"}, "-H", 0, "-H"},
        NotAsked{"NotTheOnlyWord", {"--help", "x"}, nullptr, 2, "--HELP"},
        NotAsked{"AfterAConfiguration", {"postpeak.cfg", "--help"}, nullptr, 0, "POSTPEAK.CFG"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Bytes a terminal takes for controls ---

// A host name carries what it likes: an escape, DEL, the 8-bit CSI (0x9B) raw and as U+009B, a
// byte that is no UTF-8 at all. Standard error shows each as "?", whatever the locale; a UTF-8
// locale keeps the rest of UTF-8 (an accented letter), any other locale has ASCII alone.
TEST(HostNamesOnStandardError, CarryNoTerminalControls) {
#ifndef _WIN32  // names of any bytes; Windows's are UTF-16
    struct Case {
        const char* locale;
        const char* shown;
    };
    const std::string kName = "x\x1b[31m\x7f\xc2\x9b\x9b\xff\xc3\xa9y";
    for (const Case& c : {Case{"C.UTF-8", "x?[31m????\xc3\xa9y"}, Case{"C", "x?[31m?????y"}}) {
        SCOPED_TRACE(c.locale);
        fixture::TempDir dir;
        Bbs bbs(dir / kName);
        bbs.AddNode(1);  // and no MBOARDS.DAT
        bbs.WriteConfig({1});
        program_run::Outcome outcome = program_run::Run(
            {.workingDirectory = dir / kName,
             .arguments = {"postpeak.cfg"},
             .environment = {{"POSTPEAK_DRIVE_C", dir / (kName + "/c")}, {"LC_ALL", c.locale}},
             .shortPause = true});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.errors,
                  "PostPeak: run-time error 2: File not found: opening C:\\POD\\NODE1\\MBOARDS.DAT "
                  "(host " +
                      dir.path() + "/" + c.shown + "/c/pod/node1/MBOARDS.DAT: no such file)\n" +
                      "PostPeak: the error and a capture of the screen were added to " +
                      dir.path() + "/" + c.shown + "/RUNERROR.LOG\n");
    }
#else
    GTEST_SKIP() << "needs a POSIX host: names of any bytes";
#endif
}

}  // namespace
