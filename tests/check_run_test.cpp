// postpeak --check CONFIG: reads all that a run reads and writes nothing (no bulletin, no
// RUNERROR.LOG, no pause), reports what a run would do, and exits with the code the run would end
// with.
#include <gtest/gtest.h>

#include <algorithm>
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

// Every entry under a directory with its kind, size and time: what a check must leave alone.
std::map<std::string, std::string> TreeOf(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // A directory has no portable size, so the word "dir" stands in its place. This also tells
        // a directory from a file that took over its name.
        std::string what = entry.is_directory() ? "dir" : std::to_string(entry.file_size());
        // The time catches a file rewritten with the same number of bytes. A directory's own time
        // also moves when an entry is added to it or removed from it.
        what += " " + std::to_string(entry.last_write_time().time_since_epoch().count());
        // The iterator gives entries in no fixed order. Keying a sorted map by the path relative
        // to root makes two snapshots of one directory comparable with a plain ==.
        tree[fs::relative(entry.path(), root).string()] = what;
    }
    return tree;
}

// Splits at '\n' and drops it; a '\r' would stay in the line. Text after the last '\n' still
// counts as a line, but a closing '\n' adds no empty one: "a\n\nb\n" gives "a", "" and "b", and
// empty text gives no lines.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // For an unterminated last line, end becomes the size, so start becomes size + 1 below and
        // the loop's < test ends it.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A line as the host shows its paths: on Windows with "\\" between their components, in any case
// (its names ignore case, and a path stands in the case the DOS path asked for).
std::string HostForm(std::string line) {
#ifdef _WIN32
    for (char& c : line) {
        if (c == '/') c = '\\';
        // Only the ASCII letters are folded, and the whole line is changed, not just its path. A
        // report line and an expected line therefore match only if both have been through this
        // function.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
#endif
    return line;
}

// Whether every line expected stands in the report, whole, in that order.
testing::AssertionResult HasLines(const std::string& report,
                                  const std::vector<std::string>& expected) {
    std::vector<std::string> lines = LinesOf(report);
    for (std::string& line : lines) line = HostForm(line);
    auto at = lines.begin();
    for (const std::string& wanted : expected) {
        std::string line = HostForm(wanted);
        // The search goes on from the last match, never from the top, so lines that nobody listed
        // may stand between two expected ones, while an expected line that appears only earlier in
        // the report is a failure.
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) {
            return testing::AssertionFailure() << "no line \"" << line << "\" (in order) in\n"
                                               << report;
        }
    }
    return testing::AssertionSuccess();
}

// The path is joined by literal concatenation, so the build must define POSTPEAK_SOURCE_DIR as a
// quoted string.
const std::string kDescription = POSTPEAK_SOURCE_DIR "/examples/sample-bbs.txt";

// GoogleTest makes a new fixture object for each test, so a bulletin or log written by one test's
// run is not in the sample that another test starts from.
class CheckSample : public testing::Test {
  protected:
    // Runs the separate sample maker, which turns the description into a BBS under sample_. The
    // fatal ASSERT matters: when SetUp fails this way GoogleTest skips the test body, which would
    // otherwise examine a sample that was not made.
    void SetUp() override {
        program_run::Outcome made = program_run::Run(
            {.arguments = {kDescription, sample_}, .binary = POSTPEAK_MAKE_SAMPLE_BBS});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
    }

    program_run::Options Options(std::vector<std::string> arguments) const {
        return {.workingDirectory = sample_,
                .arguments = std::move(arguments),
                .environment = {{"POSTPEAK_DRIVE_C", sample_ + "/c"}}};
    }

    // Must stay declared before sample_, whose initializer uses it: members are initialized in the
    // order of their declaration.
    fixture::TempDir dir_;
    std::string sample_ = dir_ / "sample";
};

// The sample as the README's first command runs it: every part of the report, and not a byte
// written.
TEST_F(CheckSample, ReportsEachPartAndWritesNothing) {
    std::map<std::string, std::string> before = TreeOf(sample_);
    program_run::Outcome outcome = program_run::Run(Options({"--check", "C:\\POD\\POSTPEAK.CFG"}));

    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(outcome.errors, "");
    // The report shows host paths with symbolic links resolved, so the expected text needs the
    // canonical form where the temporary directory is reached through a link. fs::canonical throws
    // if the path does not exist, but SetUp has made it by now.
    std::string c = fs::canonical(sample_ + "/c").string();
    // The list is a selection in report order, not the full report: records 2 and 5 onwards are
    // left out, as are ranks 2 to 5. The numbers hang together: 8 of 12 boards are selected, but
    // NUMBASES 6 ends the ranking at 6. Changing the sample's description means changing these
    // lines.
    EXPECT_TRUE(HasLines(
        outcome.output,
        {"PostPeak check of C:\\POD\\POSTPEAK.CFG: read as a run reads it, nothing written.",
         "Settings (the line that set each, or the default):",
         "  OUTPUTFILE C:\\POD\\BULLETS\\TOPPOSTS.ASC  [line 3]",
         "  NODE1BBSDIR (MAINBBSDIR) C:\\POD\\NODE1\\  [line 4]",
         "  NODE4BBSDIR UNDEFINED  [default]",
         "  TOPSL 50  [line 8]",
         "  USENET off  [default]",
         "  flag letters counted (NOGLOBALFLAG, USEFLAG) @A  [last set on line 14]",
         "  NUMBASES 6  [line 27]",
         "Node 1:",
         "  STATUS.DAT: C:\\POD\\NODE1\\STATUS.DAT (host " + c + "/pod/node1/status.dat)",
         "  MBOARDS.DAT: C:\\POD\\MSGS\\MBOARDS.DAT (host " + c +
             "/pod/msgs/mboards.dat), 12 boards read",
         "  sysop logs in: C:\\POD\\NODE1\\ (host " + c + "/pod/node1)",
         "  logs SYSOP.LOG to SYSOP7.LOG: 8 read (SYSOP.LOG to SYSOP7.LOG)",
         "Node 3:",
         "  logs SYSOP.LOG to SYSOP7.LOG: 7 read (SYSOP.LOG to SYSOP3.LOG, SYSOP5.LOG to "
         "SYSOP7.LOG); not there: SYSOP4.LOG",
         "Boards of MBOARDS.DAT: 8 of 12 selected",
         "  record 0 General (local, level 0, flag @): selected",
         "  record 1 Sysop's Corner (local, level 90, flag @): not selected: its level 90 is "
         "above TOPSL 50",
         "  record 3 Net Talk (net, level 20, flag A): not selected: net boards are not counted "
         "(no USENET)",
         "  record 4 Games & Doors (local, level 0, flag a): not selected: its flag a is none that "
         "USEFLAG can add (@, A to Z, [ \\ ] ^ _)",
         "The bulletin would list 6 bases:",
         "  1. General: 14",
         "  6. ANSI Art: 4",
         "Bulletin C:\\POD\\BULLETS\\TOPPOSTS.ASC (host " + c +
             "/pod/bullets/TOPPOSTS.ASC): would be created",
         "Error log, written only when a run fails, RUNERROR.LOG (host " +
             fs::canonical(sample_).string() + "/RUNERROR.LOG): would be created",
         "Warnings: 0",
         "Exit code of a run: 0 (the bulletin would be written)"}));
    // This comparison has to come before the real run below, which creates the bulletin and so
    // changes the tree.
    EXPECT_EQ(TreeOf(sample_), before) << "the check wrote something";

    // What the check foretold is what the run then does.
    program_run::Outcome run = program_run::Run(Options({"C:\\POD\\POSTPEAK.CFG"}));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

// Short of descriptors, the check ends where the run would, with its code (4, or 0 with enough).
TEST_F(CheckSample, UnderAnOpenFileLimitEndsWithTheRunsCode) {
    // No code is written down for a given limit. The real run under the same limit supplies the
    // expected one, so the test does not depend on how many files the program holds open.
    for (size_t limit : {4, 5, 6, 8}) {
        program_run::Options check = Options({"--check", "C:\\POD\\POSTPEAK.CFG"});
        check.openFileLimit = limit;
        program_run::Outcome checked = program_run::Run(check);
        program_run::Options run = Options({"C:\\POD\\POSTPEAK.CFG"});
        run.openFileLimit = limit;
        // Only the run needs this, since a check makes no pause.
        run.shortPause = true;
        program_run::Outcome ran = program_run::Run(run);
        EXPECT_EQ(checked.exitCode, ran.exitCode) << limit << " descriptors\n" << checked.output;
        if (ran.exitCode != 0) {
            // The colon and blank after the number keep a code from matching as the start of a
            // longer one: "error 4: " is not found in "error 40: ".
            EXPECT_NE(checked.output.find("A run would fail: run-time error " +
                                          std::to_string(ran.exitCode) + ": "),
                      std::string::npos)
                << checked.output;
        }
        // Clears the log of a failed run so that the next limit starts without it. After a
        // successful run there is none, and fs::remove then just returns false.
        fs::remove(sample_ + "/RUNERROR.LOG");
    }
}

// The mistakes a new sysop makes: each is reported with its fix, and the check exits as the run
// then does.
struct Mistake {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    std::string configuration;  // written to postpeak.cfg in the BBS's directory
    // Whole lines in report order, leading blanks included. A {root} in them is replaced by the
    // canonical temporary directory when the test runs.
    std::vector<std::string> reportLines;
    // Expected from both the check and the real run.
    int exitCode;
    std::string argument = "postpeak.cfg";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Mistake.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Mistake& c, std::ostream* os) {
    *os << c.name;
}

const std::string kNodes = "NODE1BBSDIR C:\\POD\\NODE1\\\nNODE2BBSDIR C:\\POD\\NODE2\\\n";
const std::string kRest = "USEECHO\nOUTPUTFILE C:\\POD\\BULLETIN.TXT\n";
const std::string kNoFirstNode =
    "  NODE1BBSDIR is not set, nor MAINBBSDIR: node 1's directory is UNDEFINED, so its "
    "STATUS.DAT is looked for as UNDEFINED\\STATUS.DAT";
const std::string kUndefinedStatus =
    "A run would fail: run-time error 3: Path not found: opening UNDEFINED\\STATUS.DAT (host "
    "{root}/UNDEFINED/STATUS.DAT: no directory UNDEFINED)";

// Little-endian UTF-16 with its byte order mark: "NO" becomes FF FE 4E 00 4F 00. This holds for
// ASCII text only. The braces build a string of two characters; parentheses would ask for c copies
// of NUL.
std::string Utf16(const std::string& text) {
    std::string wide = "\xFF\xFE";
    for (char c : text) wide += std::string{c, '\0'};
    return wide;
}

// Built at start-up from the strings above, which must stay defined before it. The lines need not
// tell all: SavedAsUtf16 expects a count of 3 warnings and spells out two of them.
const Mistake kMistakes[] = {
    {"FirstNodeDirectoryMisspelt",
     "NODE1BBSDR C:\\POD\\NODE1\\\n" + kRest,
     // Where the run would write is judged even though it would fail before.
     {"Bulletin C:\\POD\\BULLETIN.TXT (host {root}/c/pod/BULLETIN.TXT): would be created",
      "Warnings: 2", "  line 1: NODE1BBSDR: did you mean NODE1BBSDIR?", kNoFirstNode,
      kUndefinedStatus, "Exit code of a run: 3"},
     3},
    {"FirstNodeDirectoryLeftOut",
     "NODE2BBSDIR C:\\POD\\NODE2\\\n" + kRest,
     {"  NODE1BBSDIR UNDEFINED\\  [default]", "  NODE2BBSDIR C:\\POD\\NODE2\\  [line 1]",
      "Warnings: 1", kNoFirstNode, kUndefinedStatus},
     3},
    {"SavedAsUtf16",
     Utf16(kNodes + kRest),
     {"Warnings: 3",
      "  the configuration is saved as UTF-16 (as Notepad's \"Unicode\" saves it), in which no "
      "keyword can be read: save it as ASCII or code page 437 (iconv -f UTF-16 -t CP437)",
      kNoFirstNode, kUndefinedStatus},
     3},
    // The bulletin would go to UNDEFINED in the working directory.
    {"OutputFileMisspelt",
     kNodes + "USEECHO\nOUTPTFILE C:\\POD\\BULLETIN.TXT\n",
     {"  OUTPUTFILE UNDEFINED  [default]",
      "Bulletin UNDEFINED (host {root}/UNDEFINED): would be created", "Warnings: 2",
      "  line 4: OUTPTFILE: did you mean OUTPUTFILE?",
      "  OUTPUTFILE is not set: the bulletin goes to UNDEFINED (host {root}/UNDEFINED), in the "
      "working directory",
      "Exit code of a run: 0 (the bulletin would be written)"},
     0},
    {"LogRangeOutOfBounds",
     kNodes + kRest + "FIRSTLOG 9\nLASTLOG 3\n",
     {"  FIRSTLOG 9  [line 5]", "  LASTLOG 3  [line 6]", "Warnings: 1",
      "  FIRSTLOG 9 (line 5) and LASTLOG 3 (line 6) must keep 0 <= FIRSTLOG <= LASTLOG <= 255; "
      "no bulletin was written",
      "A run would stop at \"Invalid values!\" and write no bulletin.", "Exit code of a run: 1"},
     1},
    {"EqualsSign",
     kNodes + kRest + "NUMBASES=5\n",
     {"  NUMBASES 0  [line 5]",
      "  line 5: NUMBASES is followed by \"=\" where one blank must stand, as in \"NUMBASES "
      "5\": 0 used",
      "  the bulletin lists no base: NUMBASES is 0",
      "Exit code of a run: 0 (the bulletin would be "
      "written)"},
     0},
    {"TabAfterKeyword",
     kNodes + kRest + "NUMBASES\t5\n",
     {"  line 5: NUMBASES is followed by a tab where one blank must stand, as in \"NUMBASES 5\": "
      "0 used"},
     0},
    {"IndentedKeyword",
     kNodes + kRest + "  NUMBASES 5\n",
     {"  line 5: NUMBASES must stand in column 1, with no blank or tab before it, as in "
      "\"NUMBASES 5\": 0 used"},
     0},
#ifndef _WIN32  // no shell there takes the backslashes, and C:NAME is a path of its own
    {"DosPathWithoutItsBackslashes",
     kNodes + kRest,
     {"Warnings: 1",
      "  C:PODPOSTPEAK.CFG looks like a DOS path whose backslashes the shell took away: quote the "
      "path, as in postpeak 'C:\\POD\\POSTPEAK.CFG'",
      "A run would fail: run-time error 2: File not found: opening C:PODPOSTPEAK.CFG (host "
      "{root}/c/PODPOSTPEAK.CFG: no such file)",
      "Exit code of a run: 2"},
     2,
     "C:PODPOSTPEAK.CFG"},
#endif
};

class CheckedMistakes : public testing::TestWithParam<Mistake> {};

TEST_P(CheckedMistakes, AreReportedWithTheRunsExitCode) {
    const Mistake& c = GetParam();
    fixture::TempDir dir;
    sample_bbs::Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.AddNode(2);
    bbs.SetBoards({{"General"}, {"Chat"}});
    bbs.WriteLog(1, 0, {fixture::PostLine("General")});
    bbs.WriteLog(2, 0, {fixture::PostLine("Chat")});
    // Written directly, because the case's exact text is what is tested, and before the snapshot,
    // so that it belongs to the tree that must stay unchanged.
    fixture::WriteFile(dir / "postpeak.cfg", c.configuration);
    std::map<std::string, std::string> before = TreeOf(dir.path());

    program_run::Options options{.workingDirectory = dir.path(),
                                 .arguments = {"--check", c.argument},
                                 .environment = {{"POSTPEAK_DRIVE_C", dir / "c"}}};
    program_run::Outcome checked = program_run::Run(options);

    EXPECT_EQ(checked.exitCode, c.exitCode) << checked.output;
    // Even a foretold failure is reported on standard output and through the exit code, so the
    // error stream stays empty in the failing cases too.
    EXPECT_EQ(checked.errors, "");
    std::vector<std::string> expected;
    std::string root = fs::canonical(dir.path()).string();
    for (const std::string& line : c.reportLines) expected.push_back(fixture::WithRoot(line, root));
    EXPECT_TRUE(HasLines(checked.output, expected));
    EXPECT_EQ(TreeOf(dir.path()), before) << "the check wrote something";

    // Reuses the same options without --check. It comes after the tree comparison because a real
    // run may write a bulletin or an error log.
    options.arguments = {c.argument};
    options.shortPause = true;
    EXPECT_EQ(program_run::Run(options).exitCode, c.exitCode) << "the run itself";
}

INSTANTIATE_TEST_SUITE_P(Configurations, CheckedMistakes, testing::ValuesIn(kMistakes),
                         [](const auto& info) { return std::string(info.param.name); });

// A bulletin that the host would refuse ends the check with the run's code, and says why.
TEST(Check, ABulletinTheHostRefusesEndsWithTheRunsCode) {
    fixture::TempDir dir;
    sample_bbs::Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.SetBoards({{"General"}});
    bbs.WriteLog(1, 0, {fixture::PostLine("General")});
    bbs.WriteConfig({1});
    // A directory takes the bulletin's place, so the host cannot open it as a file. Its lower-case
    // name still matches BULLETIN.TXT, and the report shows the name found on the host, not the
    // configured spelling.
    fixture::MakeDirectories(dir / "c/pod/bulletin.txt");
    program_run::Options options{.workingDirectory = dir.path(),
                                 .arguments = {"--check", "postpeak.cfg"},
                                 .environment = {{"POSTPEAK_DRIVE_C", dir / "c"}}};
    program_run::Outcome checked = program_run::Run(options);
    EXPECT_EQ(checked.exitCode, 5);
    std::string root = fs::canonical(dir.path()).string();
    EXPECT_TRUE(
        HasLines(checked.output, {"Bulletin C:\\POD\\BULLETIN.TXT (host " + root +
                                      "/c/pod/bulletin.txt): refused, run-time error 5: host " +
                                      root + "/c/pod/bulletin.txt: a directory, not a file",
                                  "Exit code of a run: 5"}));
    // Must be tested before the real run below, which is allowed to write this log when it fails.
    EXPECT_FALSE(fixture::FileExists(dir / "RUNERROR.LOG"));
    options.arguments = {"postpeak.cfg"};
    options.shortPause = true;
    EXPECT_EQ(program_run::Run(options).exitCode, 5);
}

}  // namespace
