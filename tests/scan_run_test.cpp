// Whole runs of the log scan over a fixture BBS: the meter frame and meter on the plain-mode
// screen, the range of days, missing logs, several nodes, and the node status failures. Counts are
// read back from the rank lines of the bulletin that the run writes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"

namespace {

using Counts = std::map<std::string, int>;

std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

std::string Blanks(int count) {
    return std::string(static_cast<size_t>(count), ' ');
}

std::string LogName(int day) {
    return day == 0 ? "SYSOP.LOG" : "SYSOP" + std::to_string(day) + ".LOG";
}

const std::string kFrameTop =
    Blanks(15) + "┌─0%" + Repeat("─", 16) + "50%" + Repeat("─", 16) + "100%" + Repeat("─", 6) + "┐";
const std::string kFrameBottom = Blanks(15) + "└" + Repeat("─", 48) + "┘";

// The row inside the frame: marker, log name, meter (none when percent is negative), label.
std::string MeterLine(int node, const std::string& logName, int fullCells, int percent) {
    std::string row = "[> " + logName + Blanks(12 - static_cast<int>(logName.size())) + "│ ";
    int cells = 0;
    if (percent >= 0) {
        std::string figure = " (" + std::to_string(percent) + "%)";
        row += Repeat("█", fullCells) + Repeat("░", 40 - fullCells) + figure;
        cells = 40 + static_cast<int>(figure.size());
    }
    return row + Blanks(47 - cells) + "│ Node " + std::to_string(node) + " Logs";
}

std::string ConfigLine() {
    return "[> Scanning text configuration file from \"POSTPEAK.CFG\".";
}

std::string StatusLine(int node) {
    return "[> Reading system status file from \"" + sample_bbs::Bbs::DosDirectory(node) +
           "STATUS.DAT\".";
}

std::string PathLine(int node) {
    return "[> Node " + std::to_string(node) + " SysOp Log path set to \"" +
           sample_bbs::Bbs::DosDirectory(node) + "\".";
}

// Screen rows 9 to 16 of a run whose last node scanned is node, followed by the ranking.
std::vector<std::string> ScanRows(int node, const std::string& meterLine) {
    return {ConfigLine(),   StatusLine(node),
            PathLine(node), "[> Scanning sysop logs for posts:",
            kFrameTop,      meterLine,
            kFrameBottom,   "[> Sorting message bases by number of posts."};
}

std::vector<std::string> Rows(const program_run::Outcome& outcome, int firstRow, size_t count) {
    auto from = outcome.rows.begin() + (firstRow - 1);
    return std::vector<std::string>(from, from + static_cast<long>(count));
}

std::vector<fixture::Board> EchoBoards(const std::vector<std::string>& names) {
    std::vector<fixture::Board> boards;
    for (const std::string& name : names) boards.push_back({.name = name});
    return boards;
}

std::string Day(int day) {
    return "Day " + std::to_string(day);
}

// --- The meter over the range of days ---

struct DayRange {
    const char* name;
    int firstLog;
    int lastLog;
    int fullCells;
    int percent;  // negative: the meter stays empty
};

void PrintTo(const DayRange& range, std::ostream* out) {
    *out << range.name;
}

class MeterOverDays : public testing::TestWithParam<DayRange> {};

// Every log around the range exists and holds one post to a base of its own day, so the counts
// tell exactly which logs were read.
TEST_P(MeterOverDays, ReadsTheRangeAndFillsTheFrame) {
    const DayRange& range = GetParam();
    fixture::TempDir dir;
    sample_bbs::Bbs bbs(dir.path());
    bbs.AddNode(1);
    int before = range.firstLog > 0 ? range.firstLog - 1 : 0;
    int after = range.lastLog < 255 ? range.lastLog + 1 : 255;
    std::vector<std::string> names;
    for (int day = before; day <= after; ++day) {
        names.push_back(Day(day));
        bbs.WriteLog(1, day, {"09:59  Caller logged on", fixture::PostLine(Day(day))});
    }
    bbs.SetBoards(EchoBoards(names));
    bbs.WriteConfig({1}, {"FIRSTLOG " + std::to_string(range.firstLog),
                          "LASTLOG " + std::to_string(range.lastLog)});

    program_run::Outcome outcome = bbs.Run();

    ASSERT_EQ(outcome.exitCode, 0) << outcome.output << outcome.errors;
    EXPECT_EQ(Rows(outcome, 9, 8),
              ScanRows(1, MeterLine(1, LogName(range.lastLog), range.fullCells, range.percent)));
    Counts expected;
    for (int day = range.firstLog; day <= range.lastLog; ++day) expected[Day(day)] = 1;
    EXPECT_EQ(sample_bbs::RankedCounts(fixture::ReadFile(bbs.BulletinPath())), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, MeterOverDays,
    testing::Values(DayRange{"Default", 0, 7, 40, 100},  // eight logs against a total of 7
                    DayRange{"FromDay4", 4, 7, 22, 57},
                    DayRange{"DayZeroOnly", 0, 0, 0, -1},  // a total of 0 shows no meter
                    // The longest log name reaches the frame's left side.
                    DayRange{"UpToDay255", 253, 255, 0, 1}),
    [](const testing::TestParamInfo<DayRange>& info) { return info.param.name; });

// --- Rejected ranges ---

struct BadRange {
    const char* name;
    std::string firstLog;
    std::string lastLog;
};

void PrintTo(const BadRange& range, std::ostream* out) {
    *out << range.name;
}

class InvalidRange : public testing::TestWithParam<BadRange> {};

TEST_P(InvalidRange, StopsWithInvalidValuesAndWritesNothing) {
    fixture::TempDir dir;
    sample_bbs::Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.SetBoards(EchoBoards({"General"}));
    for (int day = 0; day <= 7; ++day) bbs.WriteLog(1, day, {fixture::PostLine("General")});
    bbs.WriteConfig({1}, {"FIRSTLOG " + GetParam().firstLog, "LASTLOG " + GetParam().lastLog});

    program_run::Outcome outcome = bbs.Run();

    // No bulletin was written, so the batch file that started the run must see a failure.
    EXPECT_EQ(outcome.exitCode, 1);
    // The keywords, their lines and the range they must keep, before the failure line.
    EXPECT_EQ(outcome.errors, "PostPeak: warning: FIRSTLOG " + GetParam().firstLog +
                                  " (line 4) and LASTLOG " + GetParam().lastLog +
                                  " (line 5) must keep 0 <= FIRSTLOG <= LASTLOG <= 255; no "
                                  "bulletin was written\nPostPeak: Invalid values!\n");
    std::vector<std::string> window(16, "");
    window[0] = "Invalid values!";
    std::vector<std::string> expected = {"", ConfigLine()};
    expected.insert(expected.end(), window.begin(), window.end());
    EXPECT_EQ(Rows(outcome, 8, 18), expected) << outcome.output;
    EXPECT_FALSE(fixture::FileExists(bbs.BulletinPath()));
    EXPECT_FALSE(fixture::FileExists(dir / "RUNERROR.LOG"));
}

INSTANTIATE_TEST_SUITE_P(Ranges, InvalidRange,
                         testing::Values(BadRange{"FirstBelowZero", "-1", "7"},
                                         BadRange{"LastAbove255", "0", "256"},
                                         BadRange{"FirstAfterLast", "5", "4"}),
                         [](const testing::TestParamInfo<BadRange>& info) {
                             return info.param.name;
                         });

// --- Missing logs ---

struct SparseLogs {
    const char* name;
    std::map<int, int> postsByDay;  // the logs that exist, with their posts to General
    Counts counts;
    std::string errors = "";  // standard error, {root} for the test's directory
};

void PrintTo(const SparseLogs& logs, std::ostream* out) {
    *out << logs.name;
}

class MissingLogs : public testing::TestWithParam<SparseLogs> {};

TEST_P(MissingLogs, AreSkippedAndTheMeterStillAdvances) {
    fixture::TempDir dir;
    sample_bbs::Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.SetBoards(EchoBoards({"General"}));
    for (const auto& [day, posts] : GetParam().postsByDay) {
        bbs.WriteLog(1, day, std::vector<std::string>(posts, fixture::PostLine("General")));
    }
    bbs.WriteConfig({1});

    program_run::Outcome outcome = bbs.Run();

    ASSERT_EQ(outcome.exitCode, 0) << outcome.output << outcome.errors;
    EXPECT_TRUE(
        program_run::SameErrors(outcome.errors, fixture::WithRoot(GetParam().errors, dir.path())));
    // The line ends after a missing log leave no trace: the next message follows the frame.
    EXPECT_EQ(Rows(outcome, 9, 8), ScanRows(1, MeterLine(1, "SYSOP7.LOG", 40, 100)));
    EXPECT_EQ(sample_bbs::RankedCounts(fixture::ReadFile(bbs.BulletinPath())), GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, MissingLogs,
    testing::Values(SparseLogs{"Gaps", {{0, 2}, {3, 1}, {7, 3}}, {{"General", 6}}},
                    SparseLogs{"LastOneMissing", {{0, 1}, {1, 1}, {6, 2}}, {{"General", 4}}},
                    // A node without a single log is no day without posts but a mistake.
                    SparseLogs{"NoneAtAll",
                               {},
                               {},
                               "PostPeak: warning: node 1 has no sysop log SYSOP.LOG to SYSOP7.LOG "
                               "in C:\\POD\\NODE1\\ (host {root}/c/pod/node1)\n"
                               "PostPeak: warning: the bulletin lists no base: no post to the 1 "
                               "board counted was found in the sysop logs\n"}),
    [](const testing::TestParamInfo<SparseLogs>& info) { return info.param.name; });

// --- Several nodes ---

struct NodeList {
    const char* name;
    std::vector<int> configured;
    int lastScanned;
    Counts counts;
};

void PrintTo(const NodeList& list, std::ostream* out) {
    *out << list.name;
}

class Nodes : public testing::TestWithParam<NodeList> {};

// Four nodes exist on drive C; the configuration decides which are reached.
TEST_P(Nodes, CountsAddUpOverTheNodesScanned) {
    fixture::TempDir dir;
    sample_bbs::Bbs bbs(dir.path());
    for (int node = 1; node <= 4; ++node) bbs.AddNode(node);
    bbs.SetBoards(EchoBoards({"General", "Chat", "Files"}));
    const std::string general = fixture::PostLine("General");
    const std::string chat = fixture::PostLine("Chat");
    const std::string files = fixture::PostLine("Files");
    bbs.WriteLog(1, 0, {"08:00  Caller logged on", general, chat, general});
    bbs.WriteLog(1, 1, {general});
    bbs.WriteLog(2, 0, {general, files, "08:05  Caller logged off", files});
    bbs.WriteLog(2, 2, {chat});
    bbs.WriteLog(3, 1, {general, general, files, general});
    bbs.WriteLog(4, 0, {general, general, general, chat, files});
    bbs.WriteConfig(GetParam().configured);

    program_run::Outcome outcome = bbs.Run();

    ASSERT_EQ(outcome.exitCode, 0) << outcome.output << outcome.errors;
    // Each further node starts in a cleared window, so the screen shows the last node's scan.
    int node = GetParam().lastScanned;
    EXPECT_EQ(Rows(outcome, 9, 8), ScanRows(node, MeterLine(node, "SYSOP7.LOG", 40, 100)));
    EXPECT_EQ(sample_bbs::RankedCounts(fixture::ReadFile(bbs.BulletinPath())), GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    Bbs, Nodes,
    testing::Values(
        NodeList{"ThreeNodes", {1, 2, 3}, 3, {{"General", 7}, {"Chat", 2}, {"Files", 3}}},
        // Node 3 is not configured, so node 4 is never reached.
        NodeList{"GapAfterNode2", {1, 2, 4}, 2, {{"General", 4}, {"Chat", 2}, {"Files", 2}}}),
    [](const testing::TestParamInfo<NodeList>& info) { return info.param.name; });

// --- A node's status file that cannot be read ---

struct BrokenStatus {
    const char* name;
    bool present;  // false: STATUS.DAT is missing from node 2's directory
    int exitCode;
    std::vector<std::string> rows;  // screen rows from 10 on, to the error's description
    std::string stderrLine;         // {root} for the test's directory
};

void PrintTo(const BrokenStatus& status, std::ostream* out) {
    *out << status.name;
}

class NodeStatusFailure : public testing::TestWithParam<BrokenStatus> {};

TEST_P(NodeStatusFailure, EndsTheRunWithTheErrorsCode) {
    const BrokenStatus& broken = GetParam();
    fixture::TempDir dir;
    sample_bbs::Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.SetBoards(EchoBoards({"General"}));
    bbs.WriteLog(1, 0, {fixture::PostLine("General")});
    fixture::MakeDirectories(bbs.HostDirectory(2));
    if (broken.present) {
        // One byte short of a whole record.
        fixture::WriteFile(bbs.HostDirectory(2) + "/status.dat",
                           fixture::StatusRecord("", bbs.DosDirectory(2)).substr(0, 6252));
    }
    bbs.WriteConfig({1, 2});

    program_run::Outcome outcome = bbs.RunWithShortPause();

    EXPECT_EQ(outcome.exitCode, broken.exitCode);
    EXPECT_TRUE(program_run::SameErrors(
        outcome.errors,
        fixture::WithRoot(broken.stderrLine, dir.path()) + program_run::LoggedLine(dir.path())));
    EXPECT_EQ(Rows(outcome, 10, broken.rows.size()), broken.rows) << outcome.output;
    EXPECT_FALSE(fixture::FileExists(bbs.BulletinPath()));
    EXPECT_TRUE(fixture::FileExists(dir / "RUNERROR.LOG"));
}

INSTANTIATE_TEST_SUITE_P(
    Node2, NodeStatusFailure,
    testing::Values(
        // The open fails before the message, in the window already cleared for the node.
        BrokenStatus{
            "Missing",
            false,
            2,
            {"", "[> PostPeak Error! <]", "[> Runtime error     : 2.",
             "[> Type of error     : DOS error.", "[> Error description : File not found."},
            "PostPeak: run-time error 2: File not found: opening C:\\POD\\NODE2\\STATUS.DAT (host "
            "{root}/c/pod/node2/STATUS.DAT: no such file)\n"},
        BrokenStatus{
            "ShorterThanARecord",
            true,
            100,
            {StatusLine(2), "", "[> PostPeak Error! <]", "[> Runtime error     : 100.",
             "[> Type of error     : I/O error.", "[> Error description : Disk read error."},
            "PostPeak: run-time error 100: Disk read error: reading C:\\POD\\NODE2\\STATUS.DAT "
            "(host {root}/c/pod/node2/status.dat: the file ends 6252 bytes into a 6253-byte "
            "record)\n"}),
    [](const testing::TestParamInfo<BrokenStatus>& info) { return info.param.name; });

}  // namespace
