// The bundled sample BBS (examples/sample-bbs.txt), generated and run as run-sample.sh does: the
// ranks and counts below were worked out by hand from the description's boards and logs.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/program_run.h"

namespace {

const std::string kDescription = POSTPEAK_SOURCE_DIR "/examples/sample-bbs.txt";

std::vector<std::string> DosLinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));  // an unended last line shows up as a mismatch
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Bulletin bytes written readably: ^C is the colour code byte 3, ^T the column code byte 20, ^S
// byte 19, and = stands for a rule line's byte 205.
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

class SampleBbs : public ::testing::Test {
  protected:
    void SetUp() override {
        program_run::Outcome made = program_run::Run(
            {.arguments = {kDescription, sample_}, .binary = POSTPEAK_MAKE_SAMPLE_BBS});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
    }

    program_run::Outcome RunPostPeak() {
        return program_run::Run({.workingDirectory = sample_,
                                 .arguments = {"C:\\POD\\POSTPEAK.CFG"},
                                 .environment = {{"POSTPEAK_DRIVE_C", sample_ + "/c"}}});
    }

    fixture::TempDir dir_;
    std::string sample_ = dir_ / "sample";
    // OUTPUTFILE C:\POD\BULLETS\TOPPOSTS.ASC: the directory exists in lower case, the new file
    // takes the case that the configuration gives.
    std::string bulletin_ = sample_ + "/c/pod/bullets/TOPPOSTS.ASC";
};

TEST_F(SampleBbs, BulletinRanksTheWeeksPosts) {
    program_run::Outcome run = RunPostPeak();
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.output;
    EXPECT_FALSE(fixture::FileExists(sample_ + "/RUNERROR.LOG"));
    ASSERT_TRUE(fixture::FileExists(bulletin_));

    std::vector<std::string> lines = DosLinesOf(fixture::ReadFile(bulletin_));
    ASSERT_EQ(lines.size(), 15u);  // head 6, ranks 6, foot 3
    std::string rule = Bytes("^C4" + std::string(78, '='));
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[1], Bytes("~*^C3Top 6 Message Bases on ^SB"));
    EXPECT_TRUE(
        std::regex_match(lines[2], std::regex(Bytes("~\\*^C3As Of [A-Z][a-z]+day [A-Z][a-z]+ "
                                                    "[1-9][0-9]?, [0-9]{4} at "
                                                    "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))))
        << lines[2];
    EXPECT_EQ(lines[3], rule);
    EXPECT_EQ(lines[4], Bytes("^C6Rank   Message Base Name^T50Posts For The Past 7 Days"));
    EXPECT_EQ(lines[5], rule);

    // General: 6 + 5 + 3 posts, its colour codes stripped for counting and kept in the listing.
    // Programming: 4 + 3 + 2, counted for both boards of that name, listed in board order.
    // Hardware Help and Trading Post tie at 6 (the net Trading Post board is not selected).
    // Night Owls (2) ranks seventh and is cut by NUMBASES 6; the wrong-case "general" post, the
    // net, lower-case-flag and high-level boards, SYSOP8.LOG and node 3's missing day add nothing.
    EXPECT_EQ(lines[6], Bytes("^C1(^C701^C1) ^T8 ^C4Gen^C1eral^T50^C214"));
    EXPECT_EQ(lines[7], Bytes("^C1(^C702^C1) ^T8 Programming^T50^C29"));
    EXPECT_EQ(lines[8], Bytes("^C1(^C703^C1) ^T8 ^C2Programming^T50^C29"));
    EXPECT_EQ(lines[9], Bytes("^C1(^C704^C1) ^T8 Hardware Help^T50^C26"));
    EXPECT_EQ(lines[10], Bytes("^C1(^C705^C1) ^T8 Trading Post^T50^C26"));
    EXPECT_EQ(lines[11], Bytes("^C1(^C706^C1) ^T8 ^C3ANSI ^C6Art^T50^C24"));
    EXPECT_EQ(lines[12], rule);

    // The final screen shows the configuration line above the window and node 3's scan in it:
    // the last node's status, its log path and a full meter after its last log, SYSOP7.LOG.
    const std::vector<std::string>& rows = run.rows;
    EXPECT_EQ(rows[8], "[> Scanning text configuration file from \"C:\\POD\\POSTPEAK.CFG\".");
    EXPECT_EQ(rows[9], "[> Reading system status file from \"C:\\POD\\NODE3\\STATUS.DAT\".");
    EXPECT_EQ(rows[10], "[> Node 3 SysOp Log path set to \"C:\\POD\\NODE3\\\".");
    EXPECT_EQ(rows[13].substr(0, 13), "[> SYSOP7.LOG");
    EXPECT_NE(rows[13].find("(100%)"), std::string::npos) << rows[13];
    EXPECT_NE(rows[13].find("Node 3"), std::string::npos) << rows[13];
    EXPECT_EQ(rows[16], "[> Listing includes 6 maximum message bases.");
    EXPECT_EQ(rows[17], "[> Creating output file in \"C:\\POD\\BULLETS\\TOPPOSTS.ASC\".");
    EXPECT_TRUE(std::regex_match(rows[18], std::regex("\\[> PostPeak was active for "
                                                      "[0-9]+\\.[0-9]{3} seconds\\.")))
        << rows[18];
}

TEST_F(SampleBbs, PreviewMakesTheCodesVisible) {
    ASSERT_EQ(RunPostPeak().exitCode, 0);
    program_run::Outcome shown =
        program_run::Run({.arguments = {"--codes", bulletin_}, .binary = POSTPEAK_SHOW});
    ASSERT_EQ(shown.exitCode, 0) << shown.errors;
    std::vector<std::string> lines = program_run::ScreenRows(shown.output);
    std::string rule = "^C4";
    for (int i = 0; i < 78; ++i) rule += "═";
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[1], "~*^C3Top 6 Message Bases on ^SB");
    EXPECT_EQ(lines[6], "^C1(^C701^C1) ^T8 ^C4Gen^C1eral^T50^C214");
    EXPECT_NE(lines[13].find(" ■ "), std::string::npos) << lines[13];
    EXPECT_EQ(shown.output.find('\r'), std::string::npos);
}

}  // namespace
