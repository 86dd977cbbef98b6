// examples/postpeak.cfg, the configuration that the README and the manual pages point sysops to,
// run as it stands on a two-node BBS laid out where it expects one: a comment in the wrong place
// or a stray blank after a value would change the bulletin below.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"

namespace {

using sample_bbs::Bbs;

constexpr uint8_t kLocal = 1, kEcho = 2, kNet = 3, kGroup = 4;

std::vector<std::string> Posts(const std::string& base, int count) {
    return std::vector<std::string>(static_cast<size_t>(count), fixture::PostLine(base));
}

// Bulletin bytes written readably: ^C is the colour code byte 3, ^T the column code byte 20, ^S
// byte 19, and = a rule line's byte 205.
std::string Bytes(const std::string& visible) {
    std::string bytes;
    for (size_t i = 0; i < visible.size(); ++i) {
        if (visible[i] == '^' && i + 1 < visible.size()) {
            char code = visible[++i];
            bytes += code == 'C' ? '\x03' : code == 'T' ? '\x14' : code == 'S' ? '\x13' : '?';
        } else {
            bytes += visible[i] == '=' ? '\xCD' : visible[i];
        }
    }
    return bytes;
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

TEST(ExampleConfiguration, RunsOnATwoNodeBbs) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.AddNode(2);
    fixture::MakeDirectories(dir / "c/pod/text");

    // Base k (1 to 11) gets 21 - k posts, split between node 1's latest log and node 2's oldest
    // one in range. Base 1 is an echo board of the highest level, base 2 a local one of level 0.
    std::vector<fixture::Board> boards;
    std::vector<std::string> node1Day0, node2Day7;
    for (int k = 1; k <= 11; ++k) {
        std::string name = "Base " + std::to_string(k);
        boards.push_back({.name = name,
                          .areaKind = k % 2 == 1 ? kEcho : kLocal,
                          .level = static_cast<uint8_t>(k == 1   ? 255
                                                        : k == 2 ? 0
                                                                 : 10 * k)});
        int posts = 21 - k;
        Append(node1Day0, Posts(name, posts / 2));
        Append(node2Day7, Posts(name, posts - posts / 2));
    }
    // Boards the example leaves out, each busier than any counted one.
    boards.push_back({.name = "Net Talk", .areaKind = kNet});
    boards.push_back({.name = "Group Chat", .areaKind = kGroup});
    boards.push_back({.name = "Flagged", .areaKind = kLocal, .flagLetter = 'A'});
    for (const char* name : {"Net Talk", "Group Chat", "Flagged"}) {
        Append(node1Day0, Posts(name, 30));
    }
    bbs.SetBoards(boards);
    bbs.WriteLog(1, 0, node1Day0);
    bbs.WriteLog(2, 7, node2Day7);
    bbs.WriteLog(1, 8, Posts("Base 11", 50));  // beyond LASTLOG 7

    fixture::WriteFile(dir / "postpeak.cfg",
                       fixture::ReadFile(POSTPEAK_SOURCE_DIR "/examples/postpeak.cfg"));
    program_run::Outcome run = bbs.Run({"postpeak.cfg"});
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.output;
    EXPECT_FALSE(fixture::FileExists(dir / "RUNERROR.LOG"));

    std::string bulletin = fixture::ReadFile(dir / "c/pod/text/TOPBASES.BBS");
    std::map<std::string, int> expected;
    for (int k = 1; k <= 10; ++k) expected["Base " + std::to_string(k)] = 21 - k;
    EXPECT_EQ(sample_bbs::RankedCounts(bulletin), expected);

    // The head and the first rank line carry the example's colours, title and date line.
    std::string rule = Bytes("^C4" + std::string(78, '=')) + "\r\n";
    std::string head = rule + Bytes("~*^C2Top 10 Message Bases on ^SB\r\n~*^C2As Of ");
    EXPECT_EQ(bulletin.substr(0, head.size()), head);
    std::string table = rule +
                        Bytes("^C3Rank   Message Base Name^T50Posts For The Past 7 Days\r\n") +
                        rule + Bytes("^C1(^C701^C1) ^T8 Base 1^T50^C520\r\n");
    EXPECT_NE(bulletin.find(table), std::string::npos);
}

}  // namespace
