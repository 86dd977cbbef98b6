// Whole runs that end in a bulletin: its bytes, the final screen, the failures on the way to it
// and how an existing bulletin is replaced.
//
// Expected bulletins live in tests/expected/bulletin_<case>.txt, one bulletin line per text line,
// in a visible form: "^C" is the colour code byte 3, "^T" the column code byte 20, "^S" byte 19;
// characters above 127 are their code page 437 glyphs (═ is byte 205, ■ byte 254); {date} and
// {time} stand for the run's date and time texts. The bulletin is turned into this form before
// the comparison; every other byte would show as {0xNN}, so the comparison is byte for byte.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/screen/cp437.h"
#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"

namespace {

namespace fs = std::filesystem;
using sample_bbs::Bbs;

std::string Hex(unsigned char byte) {
    const char* digits = "0123456789ABCDEF";
    return std::string("{0x") + digits[byte >> 4] + digits[byte & 15] + "}";
}

std::string Visible(const std::string& bulletin) {
    std::string text;
    for (size_t i = 0; i < bulletin.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(bulletin[i]);
        if (byte == '\r' && i + 1 < bulletin.size() && bulletin[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else if (byte == 3) {
            text += "^C";
        } else if (byte == 20) {
            text += "^T";
        } else if (byte == 19) {
            text += "^S";
        } else if (byte >= 128) {
            text += host::Cp437Glyph(byte);
        } else if (byte < 32 || byte == 127 || byte == '^' || byte == '{') {
            text += Hex(byte);
        } else {
            text += static_cast<char>(byte);
        }
    }
    static const std::regex date(
        "(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday) "
        "(January|February|March|April|May|June|July|August|September|October|November|December) "
        "[1-9][0-9]?, [0-9]{4}");
    static const std::regex time("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    return std::regex_replace(std::regex_replace(text, date, "{date}"), time, "{time}");
}

std::string Expected(const std::string& name) {
    return fixture::ReadFile(std::string(POSTPEAK_SOURCE_DIR) + "/tests/expected/bulletin_" + name +
                             ".txt");
}

std::set<std::string> Entries(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

bool HasRow(const program_run::Outcome& outcome, const std::string& row) {
    for (const std::string& shown : outcome.rows) {
        if (shown == row) return true;
    }
    return false;
}

std::vector<std::string> Repeated(const std::string& line, int times) {
    return std::vector<std::string>(static_cast<size_t>(times), line);
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// A distinct colour character per setting, so that each code in the bulletin shows its source.
const std::vector<std::string> kColours = {
    "LINECOLOR A",        "TITLECOLOR B", "HEADERCOLOR C",
    "RANKBRACKETCOLOR D", "RANKCOLOR E",  "POSTNUMBERCOLOR F",
};

// One node, five boards: Trading Post 6 posts, General 4, Local Chat 2. Net Mail's posts do not
// count (net boards stay off), Sysop Lounge has none; posts outside the days scanned do not count.
void WeekOfPosts(const Bbs& bbs) {
    bbs.AddNode(1);
    bbs.SetBoards(
        {{"General"}, {"Local Chat", 1}, {"Net Mail", 3}, {"Trading Post"}, {"Sysop Lounge"}});
    bbs.WriteLog(1, 0,
                 {"08:59 Sysop logged on", fixture::PostLine("General"),
                  fixture::PostLine("Trading Post"), fixture::PostLine("Net Mail")});
    bbs.WriteLog(1, 3,
                 Joined({Repeated(fixture::PostLine("Trading Post"), 4),
                         {"10:00 Caller logged off"},
                         Repeated(fixture::PostLine("General"), 3),
                         Repeated(fixture::PostLine("Local Chat"), 2),
                         Repeated(fixture::PostLine("Net Mail"), 2)}));
    bbs.WriteLog(1, 7, {fixture::PostLine("Trading Post")});
    bbs.WriteLog(1, 8, Repeated(fixture::PostLine("Sysop Lounge"), 9));
}

// Boards 9, 10 and 100 are the only echo boards among 110 net boards. The net boards' slots stay
// "<Not defined>." and posts to that name give each of them 5, as many as the three boards have:
// all slots tie, nothing moves, and the three are listed as ranks 9, 10 and 100.
void RanksPastNine(const Bbs& bbs) {
    std::vector<fixture::Board> boards(110, fixture::Board{"Net board", 3});
    boards[8] = {"Ninth"};
    boards[9] = {"Tenth"};
    boards[99] = {"Hundredth"};
    bbs.AddNode(1);
    bbs.SetBoards(boards);
    bbs.WriteLog(
        1, 0,
        Joined({Repeated(fixture::PostLine("<Not defined>."), 5),
                Repeated(fixture::PostLine("Ninth"), 5), Repeated(fixture::PostLine("Tenth"), 5),
                Repeated(fixture::PostLine("Hundredth"), 5)}));
}

// Posts are counted under the names without colour codes; the bulletin shows them as stored.
// Two boards are both Tech once the codes are gone, and one is nothing but codes.
void ColouredNames(const Bbs& bbs) {
    bbs.AddNode(1);
    auto colour = [](char c) { return std::string("\x03") + c; };
    bbs.SetBoards({{colour('4') + "Gen" + colour('1') + "eral"},
                   {colour('9') + "Tech"},
                   {"Tech"},
                   {colour('5') + colour('1')}});
    bbs.WriteLog(1, 0,
                 Joined({Repeated(fixture::PostLine("General"), 3),
                         Repeated(fixture::PostLine("Tech"), 2),
                         {fixture::PostLine("")}}));
}

void SixDigitCounts(const Bbs& bbs) {
    bbs.AddNode(1);
    bbs.SetBoards({{"Quiet"}, {"Flood"}});
    bbs.WriteLog(1, 0, Repeated(fixture::PostLine("Flood"), 123456));
    bbs.WriteLog(1, 1, Repeated(fixture::PostLine("Quiet"), 7));
}

struct BulletinCase {
    const char* name;
    void (*build)(const Bbs&);
    std::vector<std::string> config;  // after the colours and USELOCAL
    const char* expected;             // tests/expected/bulletin_<expected>.txt
    const char* numberShown;          // NUMBASES as the console reports it
    bool outputFileSet = true;
};

void PrintTo(const BulletinCase& c, std::ostream* os) {
    *os << c.name;
}

class BulletinBytes : public testing::TestWithParam<BulletinCase> {};

TEST_P(BulletinBytes, MatchExpectedFile) {
    const BulletinCase& c = GetParam();
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    c.build(bbs);
    bbs.WriteConfig({1}, Joined({kColours, {"USELOCAL"}, c.config}));
    std::string bulletinPath = bbs.BulletinPath();
    std::string shownPath = "C:\\POD\\BULLETIN.TXT";
    if (!c.outputFileSet) {
        // The builder always names a bulletin; take that line out again.
        std::string config = fixture::ReadFile(dir / "postpeak.cfg");
        std::string line = "OUTPUTFILE C:\\POD\\BULLETIN.TXT\n";
        config.erase(config.find(line), line.size());
        fixture::WriteFile(dir / "postpeak.cfg", config);
        bulletinPath = dir / "UNDEFINED";
        shownPath = "UNDEFINED";
    }

    program_run::Outcome outcome = bbs.Run();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(Visible(fixture::ReadFile(bulletinPath)), Expected(c.expected));
    EXPECT_TRUE(HasRow(
        outcome, std::string("[> Listing includes ") + c.numberShown + " maximum message bases."))
        << outcome.output;
    EXPECT_TRUE(HasRow(outcome, "[> Creating output file in \"" + shownPath + "\"."))
        << outcome.output;
    if (!c.outputFileSet) {
        EXPECT_FALSE(fixture::FileExists(bbs.BulletinPath()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BulletinBytes,
    testing::Values(
        BulletinCase{"DefaultTitle", WeekOfPosts, {"NUMBASES 10"}, "default_title", "10"},
        BulletinCase{"NoBases", WeekOfPosts, {"NUMBASES 0"}, "numbases_zero", "0"},
        BulletinCase{"NegativeBases", WeekOfPosts, {"NUMBASES -2"}, "numbases_negative", "-2"},
        BulletinCase{"FewerThanPosted", WeekOfPosts, {"NUMBASES 2"}, "numbases_two", "2"},
        BulletinCase{
            "BeyondTheTable", WeekOfPosts, {"NUMBASES 400"}, "numbases_beyond_table", "400"},
        BulletinCase{"DateAndTime",
                     WeekOfPosts,
                     {"TITLESTR Busiest Bases This Week", "USETIME", "USEDATE"},
                     "dated_with_time",
                     "10"},
        BulletinCase{"DateAlone",
                     WeekOfPosts,
                     {"TITLESTR Busiest Bases This Week", "USEDATE"},
                     "dated",
                     "10"},
        BulletinCase{"TimeWithoutDate",
                     WeekOfPosts,
                     {"TITLESTR Busiest Bases This Week", "USETIME"},
                     "time_alone",
                     "10"},
        BulletinCase{"RanksPastNine", RanksPastNine, {"NUMBASES 100"}, "ranks", "100"},
        BulletinCase{"ColouredNames", ColouredNames, {}, "colour_names", "10"},
        BulletinCase{"SixDigitCounts", SixDigitCounts, {}, "six_digit_counts", "10"},
        BulletinCase{"NoOutputFile", WeekOfPosts, {}, "default_title", "10", false}),
    [](const testing::TestParamInfo<BulletinCase>& info) { return info.param.name; });

// Five nodes, days 2 to 7 of each. Posts on other days do not count; node 5 has no log of day 4.
// General and Trading Post end level at 4 and keep their board order.
TEST(FiveNodeRun, BulletinAndFinalScreen) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    for (int node = 1; node <= 5; ++node) bbs.AddNode(node);
    bbs.SetBoards({{"General"}, {"Trading Post"}, {"Local Chat", 1}, {"Files"}});
    bbs.WriteLog(1, 0, Repeated(fixture::PostLine("Local Chat"), 5));
    bbs.WriteLog(1, 2, Repeated(fixture::PostLine("General"), 2));
    bbs.WriteLog(2, 3, {fixture::PostLine("Trading Post"), fixture::PostLine("General")});
    bbs.WriteLog(3, 7, Repeated(fixture::PostLine("Trading Post"), 3));
    bbs.WriteLog(3, 8, Repeated(fixture::PostLine("Trading Post"), 9));
    bbs.WriteLog(4, 5, {"11:11 Caller paged the sysop", fixture::PostLine("Files")});
    for (int day : {2, 3, 5, 7}) bbs.WriteLog(5, day, {"12:34 Caller logged on"});
    bbs.WriteLog(5, 6, {fixture::PostLine("General"), fixture::PostLine("Files")});
    bbs.WriteConfig({1, 2, 3, 4, 5}, Joined({kColours, {"FIRSTLOG 2", "LASTLOG 7"}}));

    program_run::Outcome outcome = bbs.Run();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(Visible(fixture::ReadFile(bbs.BulletinPath())), Expected("five_nodes"));

    // Rows 10 to 25 are the window, cleared before node 5: its status line, its scan, the rest.
    auto line = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    const std::vector<std::string> window = {
        "[> Reading system status file from \"C:\\POD\\NODE5\\STATUS.DAT\".",
        "[> Node 5 SysOp Log path set to \"C:\\POD\\NODE5\\\".",
        "[> Scanning sysop logs for posts:",
        line(" ", 15) + "┌─0%" + line("─", 16) + "50%" + line("─", 16) + "100%" + line("─", 6) +
            "┐",
        "[> SYSOP7.LOG  │ " + line("█", 34) + line("░", 6) + " (85%) │ Node 5 Logs",
        line(" ", 15) + "└" + line("─", 48) + "┘",
        "[> Sorting message bases by number of posts.",
        "[> Listing includes 10 maximum message bases.",
        "[> Creating output file in \"C:\\POD\\BULLETIN.TXT\".",
    };
    EXPECT_EQ(outcome.rows[8], "[> Scanning text configuration file from \"POSTPEAK.CFG\".");
    for (size_t i = 0; i < window.size(); ++i) {
        EXPECT_EQ(outcome.rows[9 + i], window[i]) << "row " << 10 + i;
    }
    EXPECT_TRUE(std::regex_match(outcome.rows[18],
                                 std::regex("\\[> PostPeak was active for [0-9]+\\.[0-9]{3} "
                                            "seconds\\.")))
        << outcome.rows[18];
    for (size_t row = 19; row < 25; ++row) EXPECT_EQ(outcome.rows[row], "") << "row " << row + 1;
}

// A failing bulletin ends the run with the failure's code and leaves the last bulletin alone.
struct FailureCase {
    const char* name;
    const char* outputFile;
    int exitCode;
    bool created;  // the file was created, so the console lines before the writing appear
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class BulletinFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(BulletinFailure, EndsRunAndKeepsPreviousBulletin) {
    const FailureCase& c = GetParam();
    if (std::string(c.name) == "FullDevice") POSTPEAK_SKIP_ON_WINDOWS("/dev/full");
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    WeekOfPosts(bbs);
    std::string out = dir / "c/pod/out";
    const std::string previous = "last night's bulletin\r\n";
    fixture::WriteFile(out + "/TOP.BBS", previous);
    bbs.WriteConfig({1}, {std::string("OUTPUTFILE ") + c.outputFile});

    program_run::Outcome outcome = bbs.RunWithShortPause();
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.output;
    EXPECT_EQ(fixture::ReadFile(out + "/TOP.BBS"), previous);
    EXPECT_EQ(Entries(out), std::set<std::string>{"TOP.BBS"});
    EXPECT_EQ(HasRow(outcome, "[> Listing includes 10 maximum message bases."), c.created)
        << outcome.output;
    EXPECT_NE(outcome.output.find("[> Runtime error     : " + std::to_string(c.exitCode) + "."),
              std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find("[> PostPeak was active"), std::string::npos);
    EXPECT_NE(fixture::ReadFile(dir / "RUNERROR.LOG")
                  .find("Runtime error     : " + std::to_string(c.exitCode) + "."),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BulletinFailure,
    testing::Values(FailureCase{"MissingDirectory", "C:\\POD\\OUT\\GONE\\TOP.BBS", 3, false},
                    FailureCase{"FullDevice", "/DEV/FULL", 101, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// An existing bulletin at C:\POD\OUT\TOP.BBS, in the form a test gives it, is replaced by the
// run's bulletin.
class ReplacedBulletin : public testing::Test {
  protected:
    ReplacedBulletin() : bbs(dir.path()), out(dir / "c/pod/out") {
        WeekOfPosts(bbs);
        bbs.WriteConfig({1}, Joined({kColours, {"USELOCAL", "OUTPUTFILE C:\\POD\\OUT\\TOP.BBS"}}));
        fs::create_directories(out);
    }

    void RunAndExpectBulletinAt(const std::string& path) {
        program_run::Outcome outcome = bbs.Run();
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        EXPECT_EQ(Visible(fixture::ReadFile(path)), Expected("default_title"));
    }

    fixture::TempDir dir;
    Bbs bbs;
    std::string out;
};

TEST_F(ReplacedBulletin, NameInOtherCase) {
    fixture::WriteFile(out + "/top.bbs", "old\r\n");
    RunAndExpectBulletinAt(out + "/top.bbs");
    EXPECT_EQ(Entries(out), std::set<std::string>{"top.bbs"});
}

TEST_F(ReplacedBulletin, SymbolicLinkKeepsPointingAtItsTarget) {
    POSTPEAK_SKIP_ON_WINDOWS("symbolic links");
    fixture::WriteFile(dir / "c/pod/store/real.bbs", "old\r\n");
    fs::create_symlink("../store/real.bbs", out + "/TOP.BBS");
    RunAndExpectBulletinAt(dir / "c/pod/store/real.bbs");
    EXPECT_TRUE(fs::is_symlink(out + "/TOP.BBS"));
    EXPECT_EQ(fs::read_symlink(out + "/TOP.BBS"), "../store/real.bbs");
    EXPECT_EQ(Entries(out), std::set<std::string>{"TOP.BBS"});
    EXPECT_EQ(Entries(dir / "c/pod/store"), std::set<std::string>{"real.bbs"});
}

TEST_F(ReplacedBulletin, ModeIsKept) {
    POSTPEAK_SKIP_ON_WINDOWS("file modes");
    fixture::WriteFile(out + "/TOP.BBS", "old\r\n");
    fs::permissions(out + "/TOP.BBS", fs::perms(0604));
    RunAndExpectBulletinAt(out + "/TOP.BBS");
    EXPECT_EQ(fs::status(out + "/TOP.BBS").permissions() & fs::perms::all, fs::perms(0604));
    EXPECT_EQ(Entries(out), std::set<std::string>{"TOP.BBS"});
}

}  // namespace
