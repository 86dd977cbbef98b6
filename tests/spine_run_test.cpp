// Whole runs of the program's spine: the usage screen, the banner, reading a configuration and the
// run-time error report with its RUNERROR.LOG, read from the plain-mode screen and the files left.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"

namespace {

std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

const std::vector<std::string> kBanner = {
    "         ░▒▓█" + Repeat("▀", 55) + "█▓▒░",
    "         ░▒▓█                PostPeak v2.2 Standard                 █▓▒░",
    "         ░▒▓█       Message base statistics for P.O.D. sysops       █▓▒░",
    "         ░▒▓█      Copyright (C) 1994 The PostPeak developers       █▓▒░",
    "         ░▒▓█              Made for P.O.D. Version 2.7              █▓▒░",
    "         ░▒▓█                  Released: 10/10/94                   █▓▒░",
    "         ░▒▓█" + Repeat("▄", 55) + "█▓▒░",
};

// 25 screen rows: the banner, then the given rows from screen row 8 on.
std::vector<std::string> Screen(const std::vector<std::string>& fromRow8) {
    std::vector<std::string> rows = kBanner;
    rows.insert(rows.end(), fromRow8.begin(), fromRow8.end());
    rows.resize(25);
    return rows;
}

// Code page 437 bytes of the few glyphs these screens show.
std::string Cp437(const std::string& utf8) {
    static const std::vector<std::pair<std::string, char>> kGlyphs = {
        {"░", '\xB0'}, {"▒", '\xB1'}, {"▓", '\xB2'}, {"█", '\xDB'}, {"▀", '\xDF'},
        {"▄", '\xDC'}, {"■", '\xFE'}, {"─", '\xC4'}, {"═", '\xCD'},
    };
    std::string bytes;
    for (size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 128) {
            bytes += utf8[i++];
            continue;
        }
        bool known = false;
        for (const auto& [glyph, byte] : kGlyphs) {
            if (utf8.compare(i, glyph.size(), glyph) == 0) {
                bytes += byte;
                i += glyph.size();
                known = true;
                break;
            }
        }
        if (!known) throw std::runtime_error("no CP437 glyph in the test's table at " + utf8);
    }
    return bytes;
}

// The lines of a CR LF text file; the last line must be ended too.
std::vector<std::string> DosFileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unended last line: " << bytes.substr(start);
            end = bytes.size();
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The parts of a report that change from run to run: the time of the error and the location
// values, which name a place in the program's source.
std::string Normalised(const std::string& line) {
    static const std::regex kTime(
        "Time of error     : [0-2][0-9]:[0-5][0-9]:[0-5][0-9] on [01][0-9]/[0-3][0-9]/[0-9]{2}\\.");
    static const std::regex kLocation("(Memory address    : )[0-9A-F]{4}:[0-9A-F]{4}\\.");
    if (std::regex_match(line, kTime)) return "Time of error     : <time>.";
    return std::regex_replace(line, kLocation, "$1XXXX:XXXX.");
}

std::vector<std::string> Normalised(std::vector<std::string> lines) {
    for (std::string& line : lines) line = Normalised(line);
    return lines;
}

const std::vector<std::string> kLogHeader = {
    "Runtime Error Log",
    std::string(79, '\xCD'),
    "",
    "Please notify the author of this software immediately of this problem. Be sure",
    "to attach a copy of this error log file with your message. For information on",
    "contacting the author, please refer to the documentation.",
    "",
    "A \"\xDB\" character in the below screen image(s) indicates the current position of",
    "the cursor at the time(s) of error.",
};

struct Failure {
    int code;
    std::string type;
    std::string description;
};

// The screen from row 8 on when the configuration reader fails on file, up to the report's
// last line.
std::vector<std::string> ReportRows(const std::string& file, const Failure& failure) {
    return {
        "",
        "[> Scanning text configuration file from \"" + file + "\".",
        "",
        "[> PostPeak Error! <]",
        "[> Runtime error     : " + std::to_string(failure.code) + ".",
        "[> Type of error     : " + failure.type + ".",
        "[> Error description : " + failure.description + ".",
        "[> Memory address    : XXXX:XXXX.",
    };
}

std::vector<std::string> FinalRows(const std::string& file, const Failure& failure) {
    std::vector<std::string> rows = ReportRows(file, failure);
    rows.push_back("");
    rows.push_back("[> Pausing for five seconds...");
    return Screen(rows);
}

// One log entry, normalised: the report's lines and the screen as the report left it, every row
// 79 characters wide, with the cursor mark in the row below the report.
std::vector<std::string> LogEntry(const std::string& file, const Failure& failure) {
    std::vector<std::string> entry = {
        "",
        std::string(79, '\xC4'),
        "Time of error     : <time>.",
        "Runtime error     : " + std::to_string(failure.code) + ".",
        "Type of error     : " + failure.type + ".",
        "Error description : " + failure.description + ".",
        "Memory address    : XXXX:XXXX.",
        "",
        std::string(26, '\xC4') + "[ Start of Screen Capture ]" + std::string(26, '\xC4'),
    };
    std::vector<std::string> screen = Screen(ReportRows(file, failure));
    screen[15] = "█";
    for (const std::string& row : screen) {
        std::string line = Cp437(row);
        line.resize(79, ' ');
        entry.push_back(line);
    }
    entry.push_back(std::string(27, '\xC4') + "[ End of Screen Capture ]" +
                    std::string(27, '\xC4'));
    return entry;
}

std::vector<std::string> Join(std::vector<std::string> first,
                              const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

const Failure kFileNotFound{2, "DOS error", "File not found"};
const Failure kPathNotFound{3, "DOS error", "Path not found"};

// --- The usage screen ---

class UsageScreen : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(UsageScreen, ShowsBannerAndUsageAndTouchesNoFile) {
    fixture::TempDir dir;
    program_run::Outcome outcome =
        program_run::Run({.workingDirectory = dir.path(), .arguments = GetParam()});

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.rows, Screen({
                                "",
                                "Command Line Usage:",
                                "",
                                "Please note that the parameter is caps insensitive.",
                                "",
                                "  ■ To run the program:",
                                "",
                                "       POSTPEAK <Configuration File>",
                            }));
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(NoWord, UsageScreen,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"   "},
                                         std::vector<std::string>{" \t", ""}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             return info.param.empty() ? std::string("NoArgument")
                                                       : "Blanks" + std::to_string(info.index);
                         });

// --- A run that reads its configuration ---

TEST(ConfigurationRun, ReadsTheFileNamedFirstAndRunsThrough) {
    fixture::TempDir dir;
    sample_bbs::Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.SetBoards({{.name = "General"}});
    bbs.WriteLog(1, 0, {fixture::PostLine("General")});
    // LF line ends, as a sysop writes the file on the host: each line is a setting of its own.
    bbs.WriteConfig({1}, {"numbases 3", "lastlog 0"});

    program_run::Outcome outcome = bbs.Run({"postpeak.cfg", "second-word.cfg"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.output << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    std::vector<std::string> top(outcome.rows.begin(), outcome.rows.begin() + 9);
    EXPECT_EQ(top,
              Join(kBanner, {"", "[> Scanning text configuration file from \"POSTPEAK.CFG\"."}));
    EXPECT_EQ(outcome.rows[9],
              "[> Reading system status file from \"C:\\POD\\NODE1\\STATUS.DAT\".");
    EXPECT_NE(outcome.output.find("[> Listing includes 3 maximum message bases."),
              std::string::npos)
        << outcome.output;
    EXPECT_TRUE(std::regex_search(outcome.output,
                                  std::regex("\n\\[> PostPeak was active for [0-9]+\\.[0-9]{3} "
                                             "seconds\\.\n")))
        << outcome.output;
    EXPECT_EQ(sample_bbs::RankedCounts(fixture::ReadFile(bbs.BulletinPath())),
              (std::map<std::string, int>{{"General", 1}}));
    EXPECT_FALSE(fixture::FileExists(dir / "RUNERROR.LOG"));
}

// --- Run-time errors and RUNERROR.LOG ---

// The one run of the suite that waits out the real pause, on the shipped program: the sysop has
// five seconds to read the report before the run ends. The setting that shortens it in the test
// build must mean nothing to the shipped one.
TEST(RunError, MissingConfigurationFileIsReportedAndLogged) {
    fixture::TempDir dir;
    auto start = std::chrono::steady_clock::now();
    program_run::Outcome outcome = program_run::Run({.workingDirectory = dir.path(),
                                                     .arguments = {"missing.cfg"},
                                                     .environment = {{"POSTPEAK_PAUSE_MS", "0"}}});
    std::chrono::duration<double> lasted = std::chrono::steady_clock::now() - start;

    EXPECT_GE(lasted.count(), 4.9) << "the report's pause was cut short";
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(program_run::SameErrors(
        outcome.errors, "PostPeak: run-time error 2: File not found: opening missing.cfg (host " +
                            std::filesystem::canonical(dir.path()).string() +
                            "/missing.cfg: no such file)\n" + program_run::LoggedLine(dir.path())));
    EXPECT_EQ(Normalised(outcome.rows), FinalRows("MISSING.CFG", kFileNotFound));

    ASSERT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"RUNERROR.LOG"});
    std::vector<std::string> log = DosFileLines(fixture::ReadFile(dir / "RUNERROR.LOG"));
    EXPECT_EQ(Normalised(log), Join(kLogHeader, LogEntry("MISSING.CFG", kFileNotFound)));
    // The location the sysop reports is the one the screen showed.
    ASSERT_GT(log.size(), 15u);
    EXPECT_EQ(log[15], outcome.rows[14].substr(3));
}

TEST(RunError, SecondErrorAppendsAnEntryWithoutASecondHeader) {
    fixture::TempDir dir;
    program_run::Outcome first = program_run::Run(
        {.workingDirectory = dir.path(), .arguments = {"nodir/missing.cfg"}, .shortPause = true});
    EXPECT_EQ(first.exitCode, 3);
    EXPECT_TRUE(program_run::SameErrors(
        first.errors,
        "PostPeak: run-time error 3: Path not found: opening nodir/missing.cfg (host " +
            std::filesystem::canonical(dir.path()).string() +
            "/nodir/missing.cfg: no directory nodir)\n" + program_run::LoggedLine(dir.path())));
    EXPECT_EQ(Normalised(first.rows), FinalRows("NODIR/MISSING.CFG", kPathNotFound));

    program_run::Outcome second = program_run::Run(
        {.workingDirectory = dir.path(), .arguments = {"missing.cfg"}, .shortPause = true});
    EXPECT_EQ(second.exitCode, 2);

    std::vector<std::string> log = DosFileLines(fixture::ReadFile(dir / "RUNERROR.LOG"));
    EXPECT_EQ(Normalised(log), Join(Join(kLogHeader, LogEntry("NODIR/MISSING.CFG", kPathNotFound)),
                                    LogEntry("MISSING.CFG", kFileNotFound)));
}

struct MarkedLog {
    const char* name;
    std::string before;  // the log as an earlier program left it
    std::string kept;    // what of it stays in front of the new entry
};

void PrintTo(const MarkedLog& log, std::ostream* out) {
    *out << log.name;
}

class EndOfFileMark : public testing::TestWithParam<MarkedLog> {};

TEST_P(EndOfFileMark, EntryReplacesTheMark) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "RUNERROR.LOG", GetParam().before);
    program_run::Outcome outcome = program_run::Run(
        {.workingDirectory = dir.path(), .arguments = {"missing.cfg"}, .shortPause = true});
    EXPECT_EQ(outcome.exitCode, 2);

    std::string log = fixture::ReadFile(dir / "RUNERROR.LOG");
    ASSERT_EQ(log.substr(0, GetParam().kept.size()), GetParam().kept);
    EXPECT_EQ(Normalised(DosFileLines(log.substr(GetParam().kept.size()))),
              LogEntry("MISSING.CFG", kFileNotFound));
}

const std::string kOldEntry = "Runtime Error Log\r\nan earlier entry\r\n";

INSTANTIATE_TEST_SUITE_P(
    Logs, EndOfFileMark,
    testing::Values(MarkedLog{"LastByte", kOldEntry + "\x1A", kOldEntry},
                    // Everything from the first mark on goes, whatever follows it.
                    MarkedLog{"FirstOfTwoMarks", kOldEntry + "\x1A\x1Atrailing junk\x1A",
                              kOldEntry},
                    // A mark further back than the last 128 bytes is old content, not the end.
                    MarkedLog{"FarBack", "\x1A" + std::string(200, 'x') + "\r\n",
                              "\x1A" + std::string(200, 'x') + "\r\n"}),
    [](const testing::TestParamInfo<MarkedLog>& info) { return info.param.name; });

}  // namespace
