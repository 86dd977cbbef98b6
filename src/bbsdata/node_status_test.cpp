/*
 * Tests how the node directories in the settings lead to status records, and how those lead to the
 * board file path and the log directory. The fixture maps drive C to a temporary directory, so
 * paths written in DOS form reach files created there. Tests define nodes through Entry and
 * WriteStatus, read the first node, step onwards, and compare the node globals and the console's
 * rows. The console, the settings and the node state outlive a test, so they are set back before
 * each one.
 */
#include "bbsdata/node_status.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/files/listed_names.h"
#include "run/config.h"
#include "support/console.h"
#include "support/fixture.h"
#include "support/run_error.h"
#include "support/test_helpers.h"

namespace {

using test_helpers::EnvSetting;

// The RunError code that action raises, or 0 when it raises none.
int RunErrorCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunError& error) {
        return error.code;
    }
    return 0;
}

// Collects the 80 columns of a row and cuts the unused end, so a row that was never written
// compares equal to an empty string.
std::string ScreenRow(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
        text += static_cast<char>(console::ScreenCharAt(row, column));
    }
    // The length 2 is needed because a plain C string would end at the zero byte, and then cells
    // holding 0 would not be trimmed.
    size_t last = text.find_last_not_of(std::string(" \0", 2));
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// Must match the text that ReadStatusFile writes, character for character; dir is given with its
// trailing backslash, as it reads once the entry has been completed.
std::string ReadingLine(const std::string& dir) {
    return "[> Reading system status file from \"" + dir + "STATUS.DAT\".";
}

// The nodes' directories live on drive C, which maps to a temporary directory.
class NodeStatusTest : public ::testing::Test {
  protected:
    NodeStatusTest() : driveC_("POSTPEAK_DRIVE_C", dir_.path()) {
        console::SetupConsole();
        config::SetDefaultSettings();
        // These are globals, so a value left by an earlier test could hide a field that the code
        // under test failed to set.
        node_status::NodeNumber = 0;
        node_status::MoreNodes = false;
        node_status::BoardFilePath.clear();
        node_status::LogDirectory.clear();
    }

    // Takes node numbers from 1. It returns a reference so that tests can set an entry and later
    // see the backslash the reading added to it.
    std::string& Entry(int node) { return config::Settings.NodeDirectories[node - 1]; }

    // Node n's directory C:\NODEn (stored as node<n>) and a STATUS.DAT in it.
    void WriteStatus(int node, const std::string& bytes) {
        fixture::WriteFile(dir_ / ("node" + std::to_string(node) + "/status.dat"), bytes);
    }
    // Puts the node's number into both directories, so that a resulting path shows which node's
    // record it was taken from and which of the two fields was used.
    void WriteStatus(int node, bool useBoardDirectory = false) {
        std::string n = std::to_string(node);
        WriteStatus(node, fixture::StatusRecord("C:\\BOARDS" + n + "\\", "C:\\LOGS" + n + "\\",
                                                useBoardDirectory));
    }

    // dir_ must stay declared before driveC_: members are initialised in this order, and driveC_
    // takes its value from dir_.path().
    fixture::TempDir dir_;
    EnvSetting driveC_;
};

TEST_F(NodeStatusTest, StepsThroughTheDefinedNodesUpToAGapOrTheFifth) {
    struct StepCase {
        const char* what;
        std::vector<int> defined;
        std::vector<int> visited;
    };
    // In the last case node 3 is left undefined, so node 4 must not be visited although it has a
    // directory and a status file.
    const StepCase cases[] = {
        {"one node", {1}, {1}},
        {"three nodes", {1, 2, 3}, {1, 2, 3}},
        {"five nodes", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"a gap stops the stepping", {1, 2, 4}, {1, 2}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        config::SetDefaultSettings();
        // New nodes' directories appear in a directory already listed: a run lists it only once.
        host::ForgetListings();
        for (int node : c.defined) {
            WriteStatus(node);
            // Odd nodes are given with the trailing backslash, even ones without it.
            Entry(node) = "C:\\NODE" + std::to_string(node) + (node % 2 == 1 ? "\\" : "");
        }
        std::vector<std::pair<int, std::string>> seen;
        node_status::ReadFirstNodeStatus();
        seen.emplace_back(node_status::NodeNumber, node_status::LogDirectory);
        // Ten steps are more than five nodes can need; the bound turns a stepping that never ends
        // into a failed comparison instead of a hang.
        for (int steps = 0; steps < 10; ++steps) {
            node_status::AdvanceToNextNode();
            // The flag is looked at before the node is recorded, because a call that finds no
            // further node leaves the number and the log directory at their old values.
            if (!node_status::MoreNodes) break;
            seen.emplace_back(node_status::NodeNumber, node_status::LogDirectory);
        }
        std::vector<std::pair<int, std::string>> expected;
        for (int node : c.visited) {
            expected.emplace_back(node, "C:\\LOGS" + std::to_string(node) + "\\");
            // The entry keeps the one backslash it has after its node was read.
            EXPECT_EQ(Entry(node), "C:\\NODE" + std::to_string(node) + "\\");
        }
        EXPECT_EQ(seen, expected);
        // Still node 1's directory, however many nodes were stepped through since.
        EXPECT_EQ(node_status::BoardFilePath, "C:\\LOGS1\\MBOARDS.DAT");
        EXPECT_EQ(node_status::NodeNumber, c.visited.back());

        // Asking again changes nothing.
        node_status::AdvanceToNextNode();
        EXPECT_FALSE(node_status::MoreNodes);
        EXPECT_EQ(node_status::NodeNumber, c.visited.back());
        // Only the case with the gap ends in 4. Its entry was given without a backslash, so one
        // found here would mean that the node had been read.
        if (c.defined.back() == 4) {
            EXPECT_EQ(Entry(4), "C:\\NODE4");  // never reached
        }
    }
}

TEST_F(NodeStatusTest, BoardFileComesFromNodeOneOnly) {
    struct BoardCase {
        bool node1UsesBoardDirectory;
        bool node2UsesBoardDirectory;
        std::string boardFilePath;
    };
    const BoardCase cases[] = {
        {false, true, "C:\\LOGS1\\MBOARDS.DAT"},
        {true, false, "C:\\BOARDS1\\MBOARDS.DAT"},
    };
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.boardFilePath);
        config::SetDefaultSettings();
        Entry(1) = "C:\\NODE1\\";
        Entry(2) = "C:\\NODE2\\";
        WriteStatus(1, c.node1UsesBoardDirectory);
        WriteStatus(2, c.node2UsesBoardDirectory);
        node_status::ReadFirstNodeStatus();
        EXPECT_EQ(node_status::BoardFilePath, c.boardFilePath);
        EXPECT_EQ(node_status::LogDirectory, "C:\\LOGS1\\");
        node_status::AdvanceToNextNode();
        ASSERT_TRUE(node_status::MoreNodes);
        // The step has read node 2's record by now, yet only the log directory may follow it.
        EXPECT_EQ(node_status::BoardFilePath, c.boardFilePath);
        EXPECT_EQ(node_status::LogDirectory, "C:\\LOGS2\\");
    }
}

TEST_F(NodeStatusTest, TakesTheFieldsOfTheFirstRecordAsStored) {
    std::string record = fixture::StatusRecord("", "C:\\LOGS");  // no backslash is added here
    record[node_status::kBoardDirectoryOffset] = static_cast<char>(255);  // damaged length byte
    // The damaged length of 255 is clamped to 51. The length byte lies at 762 and the characters
    // at 763 to 813, so one more would take in the length byte of the data directory at 814.
    record.replace(node_status::kBoardDirectoryOffset + 1, 51, std::string(51, 'b'));
    record[node_status::kUseBoardDirectoryOffset] = static_cast<char>(0x80);  // not 0: true
    std::string second = fixture::StatusRecord("C:\\OTHER\\", "C:\\OTHER\\");
    // The file holds two records; the reader never seeks, so a value from the second would show as
    // C:\OTHER\.
    WriteStatus(1, record + second);
    Entry(1) = "C:\\NODE1";

    node_status::ReadFirstNodeStatus();
    EXPECT_EQ(node_status::LogDirectory, "C:\\LOGS");
    EXPECT_EQ(node_status::BoardFilePath, std::string(51, 'b') + "MBOARDS.DAT");
    EXPECT_EQ(ScreenRow(1), ReadingLine("C:\\NODE1\\"));
}

TEST(AddTrailingBackslash, AppendsOneUnlessThereIsOneOrNoRoom) {
    // Only a backslash counts as an ending, so a forward slash gets one added. The last two cases
    // lie on either side of the limit: 254 characters grow to 255, and 255 stay as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\POD", "C:\\POD\\"},
        {"C:\\POD\\", "C:\\POD\\"},
        {"", "\\"},
        {"C:/POD/", "C:/POD/\\"},
        {std::string(254, 'x'), std::string(254, 'x') + "\\"},
        {std::string(255, 'x'), std::string(255, 'x')},
    };
    for (const auto& [before, after] : cases) {
        std::string dir = before;
        node_status::AddTrailingBackslash(dir);
        EXPECT_EQ(dir, after) << before;
    }
}

TEST_F(NodeStatusTest, FailuresOfTheFirstNodeEndTheRun) {
    struct FailureCase {
        const char* what;
        std::string entry;
        std::string statusBytes;  // written to C:\NODE1\STATUS.DAT unless empty
        int code;
        bool lineShown;  // the reading line comes after the open and before the read
    };
    // The short file is 6252 bytes, one less than a record, so it opens and then fails on the read
    // with code 100. The other cases fail on the open, before the reading line is written.
    const FailureCase cases[] = {
        {"shorter than one record", "C:\\NODE1", std::string(6252, '\0'), 100, true},
        {"STATUS.DAT missing", "C:\\NODE1", "", 2, false},
        {"directory missing", "C:\\NODE9", "", 3, false},
        {"entry left undefined", "UNDEFINED", "", 3, false},
        {"drive not mapped", "Q:\\NODE1", "", 15, false},
    };
    // "UNDEFINED\" is looked for in the working directory.
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the status file written by the case before; without this the missing file of the
        // second case would still be there.
        std::filesystem::remove_all(dir_ / "node1");
        fixture::MakeDirectories(dir_ / "node1");
        if (!c.statusBytes.empty()) WriteStatus(1, c.statusBytes);
        // A fresh console keeps the reading line of an earlier case from being taken for this
        // one's.
        console::SetupConsole();
        Entry(1) = c.entry;
        EXPECT_EQ(RunErrorCode(node_status::ReadFirstNodeStatus), c.code);
        EXPECT_EQ(ScreenRow(1), c.lineShown ? ReadingLine("C:\\NODE1\\") : "");
    }
    // The working directory belongs to the whole process, and the temporary directory lasts no
    // longer than the fixture.
    std::filesystem::current_path(old);
}

TEST_F(NodeStatusTest, FailuresOfALaterNodeComeAfterTheWindowIsCleared) {
    struct FailureCase {
        const char* what;
        std::string statusBytes;  // node 2's STATUS.DAT, missing when empty
        int code;
        std::string row1;
    };
    // A missing file fails after the clearing and before the line is written, so row 1 is blank. A
    // short file fails on the read, by which time the line for node 2 stands there.
    const FailureCase cases[] = {
        {"STATUS.DAT missing", "", 2, ""},
        {"shorter than one record", "short", 100, ReadingLine("C:\\NODE2\\")},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        config::SetDefaultSettings();
        console::SetupConsole();
        std::filesystem::remove_all(dir_ / "node2");
        fixture::MakeDirectories(dir_ / "node2");
        host::ForgetListings();  // node 2's directory is new to a directory listed before
        WriteStatus(1);
        if (!c.statusBytes.empty()) WriteStatus(2, c.statusBytes);
        Entry(1) = "C:\\NODE1";
        Entry(2) = "C:\\NODE2";
        node_status::ReadFirstNodeStatus();
        // Makes sure that row 1 held text before the step, since otherwise a blank row would not
        // prove that the window was cleared.
        ASSERT_EQ(ScreenRow(1), ReadingLine("C:\\NODE1\\"));
        EXPECT_EQ(RunErrorCode(node_status::AdvanceToNextNode), c.code);
        EXPECT_EQ(ScreenRow(1), c.row1);
        EXPECT_EQ(ScreenRow(2), "");
    }
}

}  // namespace
