// Whole runs over logs whose names on disk are in lower case, as a Linux copy of a DOS drive
// leaves them: the file operations each log costs, each directory listed once a run, and the
// limit on open files, which the node's directory held open must not tighten.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"

namespace {

constexpr int kNodes = 3;
constexpr int kLastLog = 255;

// Days with a log: every third, and for node 3 none after day 100.
bool HasLog(int node, int day) {
    return day % 3 == 0 && (node != 3 || day <= 100);
}

std::string LogName(int day, bool lowerCase) {
    std::string name = day == 0 ? "SYSOP.LOG" : "SYSOP" + std::to_string(day) + ".LOG";
    if (lowerCase) {
        for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return name;
}

// Three nodes, logs for a third of the days 0 to 255 under lower-case names, each with a post to
// a base of its node's.
class LowerCaseLogs : public ::testing::Test {
  protected:
    LowerCaseLogs() : bbs_(dir_.path()) {
        std::vector<fixture::Board> boards;
        for (int node = 1; node <= kNodes; ++node) {
            bbs_.AddNode(node);
            boards.push_back({.name = Base(node)});
            for (int day = 0; day <= kLastLog; ++day) {
                if (HasLog(node, day)) bbs_.WriteLog(node, day, {fixture::PostLine(Base(node))});
            }
        }
        bbs_.SetBoards(boards);
        bbs_.WriteConfig({1, 2, 3}, {"LASTLOG " + std::to_string(kLastLog)});
    }

    static std::string Base(int node) { return "Node " + std::to_string(node) + " chat"; }

    std::map<std::string, int> ExpectedCounts() const {
        std::map<std::string, int> counts;
        for (int node = 1; node <= kNodes; ++node) {
            for (int day = 0; day <= kLastLog; ++day) counts[Base(node)] += HasLog(node, day);
        }
        return counts;
    }

    fixture::TempDir dir_;
    sample_bbs::Bbs bbs_;
};

struct Operation {
    std::string op;
    std::string path;
};

// A path as the fault switch's record is compared: as it is; on Windows with "/" between its
// components and in small letters, as Windows's names ignore case.
std::string Key(const std::string& path) {
#ifdef _WIN32
    std::string key = std::filesystem::path(path).generic_string();
    for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return key;
#else
    return path;
#endif
}

std::vector<Operation> Operations(const std::string& log) {
    std::vector<Operation> operations;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Operation operation;
        long ordinal = 0;
        fields >> operation.op >> ordinal;
        std::getline(fields >> std::ws, operation.path);
        operation.path = Key(operation.path);
        operations.push_back(operation);
    }
    return operations;
}

TEST_F(LowerCaseLogs, EachLogCostsAnOpenOrTwoAndEachDirectoryIsListedOnce) {
    const std::string operationLog = dir_ / "operations";
    program_run::Outcome outcome = program_run::Run(
        {.workingDirectory = dir_.path(),
         .arguments = {"postpeak.cfg"},
         .environment = {{"POSTPEAK_DRIVE_C", dir_ / "c"}, {"POSTPEAK_FAULT_LOG", operationLog}},
         .binary = POSTPEAK_FAULTS_BINARY});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output << outcome.errors;
    EXPECT_EQ(sample_bbs::RankedCounts(fixture::ReadFile(bbs_.BulletinPath())), ExpectedCounts());

    std::map<std::string, int> lists, opens, sizes;
    for (const Operation& operation : Operations(fixture::ReadFile(operationLog))) {
        if (operation.op == "list") ++lists[operation.path];
        if (operation.op == "open") ++opens[operation.path];
        if (operation.op == "size") ++sizes[operation.path];
    }
    for (const auto& [directory, count] : lists) {
        EXPECT_EQ(count, 1) << "listings of " << directory;
    }
    for (int node = 1; node <= kNodes; ++node) {
        SCOPED_TRACE("node " + std::to_string(node));
        const std::string directory = Key(bbs_.HostDirectory(node));
        // Opened once for the node's scan; its logs are opened in it by name.
        EXPECT_EQ(opens[directory], 1);
        EXPECT_EQ(lists[directory], 1);
#ifdef _WIN32
        // Windows finds a name in any case by itself: one open for each day. (The directory is
        // still listed once for the days without a log, in case a folder tells case apart, as
        // one shared with WSL may.)
        for (int day = 0; day <= kLastLog; ++day) {
            SCOPED_TRACE("day " + std::to_string(day));
            const std::string log = Key(directory + "/" + LogName(day, true));
            EXPECT_EQ(opens[log], 1);
            EXPECT_EQ(sizes[log], HasLog(node, day) ? 1 : 0);
        }
#else
        for (int day = 0; day <= kLastLog; ++day) {
            SCOPED_TRACE("day " + std::to_string(day));
            // The name asked for, which is not there, then the one on disk, once each.
            EXPECT_EQ(opens[directory + "/" + LogName(day, false)], 1);
            const std::string onDisk = directory + "/" + LogName(day, true);
            EXPECT_EQ(opens[onDisk], HasLog(node, day) ? 1 : 0);
            EXPECT_EQ(sizes[onDisk], HasLog(node, day) ? 1 : 0);
        }
#endif
    }
}

// The run holds at most three files of its own open at once: at the bulletin, the board file
// read for the table, the board file again and the bulletin's temporary; in the scan, the board
// file, the node's directory and one log. Under the tightest limit on open files that lets a run
// end well, every log is still counted.
TEST_F(LowerCaseLogs, TheTightestLimitOnOpenFilesThatLetsARunEndWellCountsEveryLog) {
    POSTPEAK_SKIP_ON_WINDOWS("a limit on open descriptors");
    program_run::Outcome free = bbs_.Run();
    ASSERT_EQ(free.exitCode, 0) << free.errors;
    const std::string bulletin = fixture::ReadFile(bbs_.BulletinPath());
    int tightest = 0;
    for (int limit = 3; limit <= 12 && tightest == 0; ++limit) {
        fixture::WriteFile(bbs_.BulletinPath(), "");
        program_run::Outcome outcome =
            program_run::Run({.workingDirectory = dir_.path(),
                              .arguments = {"postpeak.cfg"},
                              .environment = {{"POSTPEAK_DRIVE_C", dir_ / "c"}},
                              .shortPause = true,
                              .openFileLimit = static_cast<size_t>(limit)});
        if (outcome.exitCode == 0) tightest = limit;
    }
    ASSERT_NE(tightest, 0) << "no limit up to 12 files lets the run end well";
#ifndef _WIN32
    // A run as root walks every path it opens a step at a time (path_walk.h): the board file opened
    // again at the bulletin takes the directory and the step in it.
    const int walking = geteuid() == 0 ? 1 : 0;
#else
    const int walking = 0;
#endif
    EXPECT_EQ(tightest, 6 + walking) << "three standard descriptors and three files";
    EXPECT_EQ(fixture::ReadFile(bbs_.BulletinPath()), bulletin) << "limit " << tightest;
}

// A NUL inside a node's log directory (C:\POD\NODE2\<NUL>\): DOS ends a path at its first NUL, so
// every log's name after it is lost and its open fails. The node's logs count as missing, and the
// warning names the node and the NUL; another node's logs are counted as ever.
TEST(LogDirectoryWithANul, CountsAsMissing) {
    fixture::TempDir dir;
    sample_bbs::Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.AddNode(2);
    const std::string withNul = sample_bbs::Bbs::DosDirectory(2) + std::string(1, '\0') + "\\";
    fixture::WriteFile(bbs.HostDirectory(2) + "/status.dat", fixture::StatusRecord("", withNul));
    bbs.SetBoards({{.name = "General"}, {.name = "Chat"}});
    bbs.WriteLog(1, 0, {fixture::PostLine("General")});
    bbs.WriteLog(2, 0, {fixture::PostLine("Chat"), fixture::PostLine("General")});
    bbs.WriteConfig({1, 2}, {"LASTLOG 0"});

    program_run::Outcome outcome = bbs.Run();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(sample_bbs::RankedCounts(fixture::ReadFile(bbs.BulletinPath())),
              (std::map<std::string, int>{{"General", 1}}));
    EXPECT_NE(outcome.errors.find("PostPeak: warning: node 2 "), std::string::npos)
        << outcome.errors;
    EXPECT_NE(outcome.errors.find("NUL"), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.errors.find("node 1"), std::string::npos) << outcome.errors;
}

}  // namespace
