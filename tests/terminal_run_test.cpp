// Whole runs on a pseudo-terminal, shown through the pyte VT emulator: the screen in a viewport
// of the terminal's size and in its locale's character set, the cursor below the screen at the
// end, the terminal's settings as they were, and the job-control and ending signals.
#include <gtest/gtest.h>

#ifdef _WIN32
// Pseudo-terminals, termios, locales and job control are a POSIX host's; the Windows console's
// screen is held against the Linux build's in tests/windows_console_test.sh.
TEST(TerminalRun, OnAPseudoTerminal) {
    GTEST_SKIP() << "needs a POSIX host: pseudo-terminals, termios and job control (the Windows "
                    "console is tested by tests/windows_console_test.sh)";
}
#else
#include <iconv.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/locales.h"
#include "support/program_run.h"
#include "support/pty_session.h"
#include "support/sample_bbs.h"

namespace {

using pty_session::Size;

// Two nodes of eight days' logs.
void MakeBbs(const sample_bbs::Bbs& bbs) {
    bbs.AddNode(1);
    bbs.AddNode(2);
    bbs.SetBoards({{.name = "General"}, {.name = "Chatter"}, {.name = "Files"}});
    for (int node : {1, 2}) {
        for (int day = 0; day <= 7; ++day) {
            bbs.WriteLog(node, day, {fixture::PostLine("General"), fixture::PostLine("Files")});
        }
    }
    bbs.WriteConfig({1, 2});
}

}  // namespace

namespace {

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The first columns of a row, counted in characters of its character set.
std::string Clip(const std::string& row, int columns, bool utf8) {
    if (!utf8) return row.substr(0, static_cast<size_t>(columns));
    size_t at = 0;
    for (int seen = 0; at < row.size(); ++at) {
        bool starts = (static_cast<unsigned char>(row[at]) & 0xC0) != 0x80;
        if (starts && seen++ == columns) break;
    }
    std::string clipped = row.substr(0, at);
    return clipped.substr(0, clipped.find_last_not_of(' ') + 1);
}

std::string ToUtf8(const std::string& bytes, const char* from) {
    iconv_t converter = iconv_open("UTF-8", from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return "(no converter from " + std::string(from) + ")";
    std::string in = bytes;
    std::string out(in.size() * 4 + 4, '\0');
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    size_t done = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1)) return "(not " + std::string(from) + ")";
    out.resize(out.size() - outLeft);
    return out;
}

// What the session's shell showed before the run: three lines, the cursor at the start of the
// fourth.
const std::vector<std::string> kEarlier = {"$ ls", "EARLIER OUTPUT", "$ postpeak postpeak.cfg"};

// What the terminal should display after a run whose plain-mode screen is plain, on a terminal
// that showed the earlier lines before it: the screen takes as many rows below them as it has,
// or as the terminal has when that is fewer, scrolling up only as many lines as that needs; its
// viewport shows the lowest row in use (the console cursor ends on the row below the last text);
// the cursor is handed back at the start of the line below that, the terminal scrolled by one
// more when that line is below its last.
struct Expected {
    std::vector<std::string> rows;
    std::vector<std::string> history;  // the lines scrolled off the top, oldest first
    int cursorRow = 0;
    int rowOfScreenRow2 = 0;  // where the banner's title stands, 0 when out of sight
};

Expected ExpectedView(const std::vector<std::string>& plain, Size size, bool utf8,
                      const std::vector<std::string>& earlier = kEarlier) {
    int last = 25;
    while (last > 0 && plain[static_cast<size_t>(last - 1)].empty()) --last;
    int lowest = std::min(last + 1, 25);
    int shown = std::min(size.rows, 25);
    int top = std::max(1, lowest - shown + 1);
    // The lines from the earlier output's first: it, then the screen rows in view down to the
    // lowest in use; the cursor's line follows them.
    std::vector<std::string> lines = earlier;
    for (int row = top; row <= lowest; ++row) {
        lines.push_back(Clip(plain[static_cast<size_t>(row - 1)], size.columns, utf8));
    }
    int firstScreenLine = static_cast<int>(earlier.size());
    int cursorLine = firstScreenLine + lowest - top + 1;
    int scrolled = std::max(0, firstScreenLine + shown - size.rows);
    scrolled = std::max(scrolled, cursorLine - size.rows + 1);
    Expected expected;
    expected.cursorRow = cursorLine - scrolled + 1;
    expected.history.assign(lines.begin(), lines.begin() + scrolled);
    for (int row = 1; row <= size.rows; ++row) {
        size_t line = static_cast<size_t>(scrolled + row - 1);
        expected.rows.push_back(line < lines.size() ? lines[line] : "");
        if (static_cast<int>(line) == firstScreenLine + 2 - top) expected.rowOfScreenRow2 = row;
    }
    return expected;
}

// The elapsed time differs from run to run.
std::vector<std::string> WithoutTime(std::vector<std::string> rows) {
    for (std::string& row : rows) {
        size_t figure = row.find("active for ");
        if (figure == std::string::npos) continue;
        figure += std::strlen("active for ");
        size_t end = row.find(' ', figure);
        row.replace(figure, end == std::string::npos ? std::string::npos : end - figure, "T");
    }
    return rows;
}

bool ShowsText(const pty_session::Screen& screen, const std::string& text) {
    return std::any_of(screen.rows.begin(), screen.rows.end(),
                       [&](const std::string& row) { return row.find(text) != row.npos; });
}

class TerminalRun : public testing::Test {
  protected:
    void SetUp() override {
        std::string why = pty_session::WhyNoEmulator();
        if (!why.empty()) GTEST_SKIP() << why;
        MakeBbs(bbs_);
        // Where to hold a run: the first read of day 4's log of node 1 and of node 2 (mid-scan),
        // and the bulletin's first flush (its new file, unnamed or under a temporary name, is on
        // disk beside the old bulletin), as a run's list of operations numbers them.
        program_run::Options options{
            .workingDirectory = dir_.path(),
            .arguments = {"postpeak.cfg"},
            .environment = {{"POSTPEAK_DRIVE_C", dir_ / "c"}, {"POSTPEAK_FAULT_LOG", dir_ / "ops"}},
            .binary = POSTPEAK_FAULTS_BINARY};
        ASSERT_EQ(program_run::Run(options).exitCode, 0);
        std::string log = fixture::ReadFile(dir_ / "ops");
        node1Read_ = FirstOperation(log, "read", "/node1/sysop4.log");
        node2Read_ = FirstOperation(log, "read", "/node2/sysop4.log");
        bulletinFlush_ = FirstOperation(log, "flush", "/c/pod/");
        ASSERT_FALSE(node1Read_.empty() || node2Read_.empty() || bulletinFlush_.empty()) << log;
        std::filesystem::remove(bbs_.BulletinPath());
    }

    // "read 15" from the line "read 15 /tmp/.../c/pod/node1/sysop4.log".
    static std::string FirstOperation(const std::string& log, const std::string& op,
                                      const std::string& file) {
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            std::string line = log.substr(start, end - start);
            start = end == std::string::npos ? log.size() : end + 1;
            size_t blank = line.find(' ', op.size() + 1);
            if (line.rfind(op + " ", 0) == 0 && line.find(file) != std::string::npos) {
                return line.substr(0, blank);
            }
        }
        return "";
    }

    // The hold fault for an operation named as above: "read 15" gives "read:15:hold".
    static std::string Hold(const std::string& operation) {
        std::string fault = operation;
        fault[fault.find(' ')] = ':';
        return fault + ":hold";
    }

    // A run of the build with the fault switch, which can hold the run at an operation.
    pty_session::Options Run(const std::string& faults = "") const {
        pty_session::Options options;
        options.run = {.workingDirectory = dir_.path(),
                       .arguments = {"postpeak.cfg"},
                       .environment = {{"POSTPEAK_DRIVE_C", dir_ / "c"}},
                       .binary = POSTPEAK_FAULTS_BINARY};
        if (!faults.empty()) {
            options.run.environment["POSTPEAK_FAULT"] = faults;
            // Held at an operation, the terminal shows every update up to it, not the last frame
            // the clock allowed.
            options.run.environment["POSTPEAK_FRAME_MS"] = "0";
        }
        return options;
    }

    std::vector<std::string> PlainRows(
        const std::map<std::string, std::string>& locale = {}) const {
        program_run::Options options{
            .workingDirectory = dir_.path(), .arguments = {"postpeak.cfg"}, .environment = locale};
        options.environment["POSTPEAK_DRIVE_C"] = dir_ / "c";
        program_run::Outcome plain = program_run::Run(options);
        EXPECT_EQ(plain.exitCode, 0) << plain.errors;
        return plain.rows;
    }

    bool TemporaryLeft() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "c/pod")) {
            if (entry.path().filename().string().rfind(".BULLETIN.TXT.", 0) == 0) return true;
        }
        return false;
    }

    fixture::TempDir dir_;
    sample_bbs::Bbs bbs_{dir_.path()};
    std::string node1Read_, node2Read_, bulletinFlush_;
};

struct ViewCase {
    const char* name;
    Size size;
    const char* locale;
    const char* source;  // with charmap: a locale built for the test
    const char* charmap;
    const char* codec;  // python's name of the character set
    bool colour = true;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalView : public TerminalRun, public testing::WithParamInterface<ViewCase> {};

const ViewCase kViews[] = {
    {"Utf8_80x25", {80, 25}, "C.UTF-8", nullptr, nullptr, "utf-8"},
    {"Utf8_80x24", {80, 24}, "C.UTF-8", nullptr, nullptr, "utf-8"},
    {"Utf8_120x40", {120, 40}, "C.UTF-8", nullptr, nullptr, "utf-8"},
    {"Utf8_80x50", {80, 50}, "C.UTF-8", nullptr, nullptr, "utf-8"},
    {"Utf8_250x80", {250, 80}, "C.UTF-8", nullptr, nullptr, "utf-8"},
    {"Utf8_60x20", {60, 20}, "C.UTF-8", nullptr, nullptr, "utf-8"},
    {"C_80x24", {80, 24}, "C", nullptr, nullptr, "ascii"},
    {"Latin1_80x24", {80, 24}, "en_US.ISO-8859-1", "en_US", "ISO-8859-1", "latin-1"},
    {"Koi8R_80x25", {80, 25}, "ru_RU.KOI8-R", "ru_RU", "KOI8-R", "koi8_r"},
    {"NoColour_80x24", {80, 24}, "C.UTF-8", nullptr, nullptr, "utf-8", false},
};

// The terminal shows what plain mode writes, in the same character set, in colour, below the
// earlier output, which is scrolled into the scrollback only as far as the screen needs the rows
// (no blank lines there), the cursor shown again below the screen and the settings as they were.
TEST_P(TerminalView, ShowsThePlainScreenInItsViewport) {
    const ViewCase& c = GetParam();
    std::map<std::string, std::string> locale{{"LC_ALL", c.locale}};
    if (c.source != nullptr) {
        std::string why = locales::Build(dir_.path(), c.source, c.charmap);
        if (!why.empty()) GTEST_SKIP() << why;
        locale["LOCPATH"] = dir_.path();
    }
    std::vector<std::string> plain = PlainRows(locale);
    bool utf8 = std::string(c.codec) == "utf-8";
    if (!utf8) {
        // The character set's own glyphs where it has them, the stand-ins elsewhere.
        std::vector<std::string> inUtf8 = PlainRows();
        std::string banner = std::string(9, ' ') + ".:" + std::string(59, '#') + ":.";
        EXPECT_EQ(
            c.charmap && std::string(c.charmap) == "KOI8-R" ? ToUtf8(plain[0], "KOI8-R") : plain[0],
            c.charmap && std::string(c.charmap) == "KOI8-R" ? inUtf8[0] : banner);
    }

    pty_session::Options options = Run();
    options.size = c.size;
    for (const auto& [name, value] : locale) options.run.environment[name] = value;
    if (!c.colour) options.run.environment["NO_COLOR"] = "1";
    pty_session::Session session(options);
    pty_session::Ending ending = session.WaitForEnd();
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_FALSE(ending.stopped);
    pty_session::Screen screen = session.Show(c.codec);

    Expected expected = ExpectedView(plain, c.size, utf8);
    EXPECT_EQ(WithoutTime(screen.rows), WithoutTime(expected.rows));
    EXPECT_EQ(screen.history, expected.history);
    EXPECT_EQ(screen.cursorRow, expected.cursorRow);
    EXPECT_EQ(screen.cursorColumn, 1);
    EXPECT_TRUE(screen.cursorShown);
    EXPECT_TRUE(screen.attributesReset);
    EXPECT_TRUE(SameModes(session.Modes(), session.ModesBefore()));

    // Light blue frame, light red title, yellow progress lines; or none at all.
    ASSERT_GT(expected.rowOfScreenRow2, 0);
    const std::string& title = screen.colours[static_cast<size_t>(expected.rowOfScreenRow2 - 1)];
    if (c.colour) {
        ASSERT_GE(title.size(), 30u);
        EXPECT_EQ(title.substr(9, 4), "BBBB");
        size_t word =
            screen.rows[static_cast<size_t>(expected.rowOfScreenRow2 - 1)].find("PostPeak");
        ASSERT_NE(word, std::string::npos);
        EXPECT_EQ(title[word], 'R');
    } else {
        for (const std::string& row : screen.colours) EXPECT_EQ(row, "");
    }
}

INSTANTIATE_TEST_SUITE_P(SizesAndLocales, TerminalView, testing::ValuesIn(kViews),
                         [](const testing::TestParamInfo<ViewCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Shrunk mid-scan, then grown back: each size change redraws everything at the next write, so
// the banner is whole at 60x20 and again at 80x25, not what the terminal kept of it.
TEST_F(TerminalRun, ResizeRedrawsTheWholeScreen) {
    std::vector<std::string> plain = PlainRows();
    pty_session::Session session(Run(Hold(node1Read_) + "," + Hold(node2Read_)));
    ASSERT_TRUE(session.WaitFor(node1Read_));
    session.Resize({60, 20});  // SIGWINCH also ends the hold
    ASSERT_TRUE(session.WaitFor(node2Read_));
    pty_session::Screen small = session.Show("utf-8");
    ASSERT_EQ(small.rows.size(), 20u);
    for (int row = 0; row < 7; ++row) {  // the banner at the top, cut at column 60
        EXPECT_EQ(small.rows[static_cast<size_t>(row)],
                  Clip(plain[static_cast<size_t>(row)], 60, true))
            << "row " << row + 1;
    }
    session.Resize({80, 25});
    pty_session::Ending ending = session.WaitForEnd();
    EXPECT_EQ(ending.exitCode, 0);
    pty_session::Screen screen = session.Show("utf-8");
    EXPECT_EQ(WithoutTime(screen.rows), WithoutTime(ExpectedView(plain, {80, 25}, true).rows));
}

struct EndingCase {
    const char* name;
    int signal;
    bool duringBulletin;  // else mid-scan
    // Where the cursor is handed back: under the meter's frame (the console cursor is inside
    // it), or a row further down (the console cursor is on the row below the last line).
    int rowsBelowLastText;
};

// What was written with the escape sequences taken out: ESC [ ... and ESC with one character.
std::string WithoutSequences(const std::string& bytes) {
    std::string text;
    for (size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            at += 2;
            while (at < bytes.size() && (bytes[at] < 0x40 || bytes[at] > 0x7E)) ++at;
            continue;
        }
        if (bytes[at] == '\x1b' && at + 1 < bytes.size()) {
            ++at;
            continue;
        }
        text += bytes[at];
    }
    return text;
}

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class EndingSignal : public TerminalRun, public testing::WithParamInterface<EndingCase> {};

// Killed, hung up or quit at any point: the run ends by that signal, the terminal gets its
// settings back and the cursor below the screen with the colours reset, nothing else is written,
// and the bulletin's temporary file is gone.
TEST_P(EndingSignal, HandsTheTerminalBackAndLeavesNoFile) {
    const EndingCase& c = GetParam();
    std::string point = c.duringBulletin ? bulletinFlush_ : node1Read_;
    // Where the file system offers unnamed files a kill leaves no name at all; the handler's own
    // work shows on one that does not, where the new bulletin has a temporary name.
    std::string faults = c.duringBulletin ? "create:1:EOPNOTSUPP," + Hold(point) : Hold(point);
    pty_session::Session session(Run(faults));
    ASSERT_TRUE(session.WaitFor(point));
    if (c.duringBulletin) {
        ASSERT_TRUE(TemporaryLeft()) << "held before the temporary was made";
    }
    size_t before = session.Output().size();
    session.Signal(c.signal);
    pty_session::Ending ending = session.WaitForEnd();
    EXPECT_EQ(ending.signal, c.signal);
    EXPECT_FALSE(TemporaryLeft());
    EXPECT_FALSE(fixture::FileExists(bbs_.BulletinPath()));
    EXPECT_TRUE(SameModes(session.Modes(), session.ModesBefore()));

    std::string after = session.Output().substr(before);
    EXPECT_EQ(WithoutSequences(after), "\r\n") << "more than the terminal's reset was written";
    pty_session::Screen screen = session.Show("utf-8");
    int last = static_cast<int>(screen.rows.size());
    while (last > 0 && screen.rows[static_cast<size_t>(last - 1)].empty()) --last;
    EXPECT_GT(last, 10);
    EXPECT_EQ(screen.cursorRow, last + c.rowsBelowLastText);
    EXPECT_EQ(screen.cursorColumn, 1);
    EXPECT_TRUE(screen.cursorShown);
    EXPECT_TRUE(screen.attributesReset);
}

const EndingCase kEndings[] = {
    {"TermDuringTheBulletin", SIGTERM, true, 2},
    {"HupDuringTheBulletin", SIGHUP, true, 2},
    {"QuitMidScan", SIGQUIT, false, 1},
    {"TermMidScan", SIGTERM, false, 1},
};

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<EndingCase>& info) {
                             return std::string(info.param.name);
                         });

// Ctrl-Z mid-scan hands the terminal back (settings as found, the shell's lines below the
// screen); "fg" takes it again (no echo of Ctrl-C, or it would show twice) and redraws the
// screen over the shell's lines. Ctrl-C then ends the run with one ^C and the prompt below it.
TEST_F(TerminalRun, StopAndContinueHandTheTerminalAboutAndRedraw) {
    pty_session::Session session(Run(Hold(node1Read_) + "," + Hold(node2Read_)));
    ASSERT_TRUE(session.WaitFor(node1Read_));
    session.Type("\x1a");
    ASSERT_TRUE(session.WaitForStop());
    EXPECT_TRUE(SameModes(session.Modes(), session.ModesBefore()));
    pty_session::Screen stopped = session.Show("utf-8");
    EXPECT_TRUE(stopped.cursorShown);
    auto stoppedLine =
        std::find_if(stopped.rows.begin(), stopped.rows.end(),
                     [](const std::string& r) { return r.find("Stopped") != r.npos; });
    ASSERT_NE(stoppedLine, stopped.rows.end());
    auto meter = std::find_if(stopped.rows.begin(), stopped.rows.end(),
                              [](const std::string& r) { return r.find("└") != r.npos; });
    EXPECT_LT(meter, stoppedLine) << "the shell's line landed inside the screen";

    session.Resume();
    ASSERT_TRUE(session.WaitFor(node2Read_));
    termios running = session.Modes();
    EXPECT_EQ(running.c_lflag & (ECHO | ECHOCTL), 0u) << "settings not taken again after fg";
    session.Type("\x03");
    pty_session::Ending ending = session.WaitForEnd();
    EXPECT_EQ(ending.exitCode, 255);
    EXPECT_TRUE(SameModes(session.Modes(), session.ModesBefore()));

    pty_session::Screen screen = session.Show("utf-8");
    EXPECT_FALSE(ShowsText(screen, "Stopped"));
    EXPECT_FALSE(ShowsText(screen, "$ fg"));
    EXPECT_TRUE(ShowsText(screen, "PostPeak v2.2"));
    std::string all;
    for (const std::string& row : screen.rows) all += row + "\n";
    EXPECT_EQ(all.find("^C"), all.rfind("^C")) << all;
    ASSERT_NE(all.find("^C"), std::string::npos) << all;
    int caret = 0;
    while (screen.rows[static_cast<size_t>(caret)].find("^C") == std::string::npos) ++caret;
    EXPECT_EQ(screen.cursorRow, caret + 3);  // the console's cursor row under ^C, then the next
    EXPECT_EQ(screen.cursorColumn, 1);
    EXPECT_TRUE(screen.cursorShown);
}

// Started with "&": termios is left alone, so the run never stops for SIGTTOU; it draws its
// screen all the same.
TEST_F(TerminalRun, BackgroundRunNeverStops) {
    std::vector<std::string> plain = PlainRows();
    pty_session::Options options = Run();
    options.background = true;
    pty_session::Session session(options);
    pty_session::Ending ending = session.WaitForEnd();
    EXPECT_FALSE(ending.stopped);
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_TRUE(SameModes(session.Modes(), session.ModesBefore()));
    pty_session::Screen screen = session.Show("utf-8");
    EXPECT_EQ(WithoutTime(screen.rows), WithoutTime(ExpectedView(plain, {80, 25}, true).rows));
}

// Keys typed before the run (echoed then, as the shell's terminal does) and during it (not echoed
// over the screen) are left for the shell, as after any program. The cursor is hidden while the
// screen is drawn.
TEST_F(TerminalRun, TypedKeysAreNotShownAndAreLeftForTheShell) {
    pty_session::Options options = Run(Hold(node1Read_));
    options.typedAhead = "ahead\r";
    pty_session::Session session(options);
    ASSERT_TRUE(session.WaitFor(node1Read_));
    termios running = session.Modes();
    EXPECT_EQ(running.c_lflag & (ECHO | ECHOCTL), 0u);
    EXPECT_NE(session.ModesBefore().c_lflag & ECHO, 0u);
    EXPECT_FALSE(session.Show("utf-8").cursorShown);
    session.Type("hello\r");
    ASSERT_TRUE(session.WaitForOutput(""));  // the keys reach the terminal's input queue
    session.Signal(SIGWINCH);                // ends the hold
    pty_session::Ending ending = session.WaitForEnd();
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_FALSE(ShowsText(session.Show("utf-8"), "hello"));
    EXPECT_TRUE(SameModes(session.Modes(), session.ModesBefore()));
    EXPECT_EQ(session.TakeInput(), "ahead\nhello\n");
}

// A terminal read at 960 bytes a second, as over a 9600-baud line, does not hold the run back:
// the meter's 512 steps (two nodes of 256 days), each sent as it came, would be some 30 KB;
// coalesced, the terminal gets about one whole screen and the latest changes, and the final
// screen whole before the run ends (what the terminal reads after the end shows it all).
TEST_F(TerminalRun, SlowTerminalGetsCoalescedFramesAndTheWholeFinalScreen) {
    bbs_.WriteConfig({1, 2}, {"LASTLOG 255"});
    std::vector<std::string> plain = PlainRows();
    pty_session::Options options = Run();
    options.readBytesPerSecond = 960;
    pty_session::Session session(options);
    pty_session::Ending ending = session.WaitForEnd();
    ASSERT_EQ(ending.exitCode, 0) << "the run was held back to the terminal's pace";
    pty_session::Screen screen = session.Show("utf-8");
    Expected expected = ExpectedView(plain, {80, 25}, true);
    EXPECT_EQ(WithoutTime(screen.rows), WithoutTime(expected.rows));
    EXPECT_EQ(screen.cursorRow, expected.cursorRow);
    EXPECT_TRUE(screen.cursorShown);
    EXPECT_LT(session.Output().size(), 16000u);
}

// A terminal that reports a size of 0x0 (a serial line nobody sized): LINES and COLUMNS give
// its size, and without them 80x24 is assumed.
TEST_F(TerminalRun, UnsizedTerminalTakesLinesAndColumns) {
    std::vector<std::string> plain = PlainRows();
    struct {
        Size size;
        std::map<std::string, std::string> environment;
    } cases[] = {{{60, 20}, {{"LINES", "20"}, {"COLUMNS", "60"}}}, {{80, 24}, {}}};
    for (const auto& c : cases) {
        pty_session::Options options = Run();
        options.unsized = true;
        options.size = c.size;
        for (const auto& [name, value] : c.environment) options.run.environment[name] = value;
        pty_session::Session session(options);
        EXPECT_EQ(session.WaitForEnd().exitCode, 0);
        pty_session::Screen screen = session.Show("utf-8");
        EXPECT_EQ(WithoutTime(screen.rows), WithoutTime(ExpectedView(plain, c.size, true).rows))
            << c.size.columns << "x" << c.size.rows;
    }
}

// The error report's pause wakes up for a resize and redraws at once.
TEST_F(TerminalRun, ErrorPauseRedrawsOnResize) {
    std::string banner = PlainRows()[0];
    std::filesystem::remove(dir_ / "postpeak.cfg");
    pty_session::Options options = Run();
    options.run.environment["POSTPEAK_PAUSE_MS"] = "10000";
    pty_session::Session session(options);
    ASSERT_TRUE(session.WaitForOutput("Pausing for five seconds"));
    size_t before = session.Output().size();
    session.Resize({60, 20});
    ASSERT_TRUE(session.WaitForOutput("\x1b[2J"));
    EXPECT_GT(session.Output().rfind("\x1b[2J"), before);
    pty_session::Screen screen = session.Show("utf-8");
    EXPECT_TRUE(ShowsText(screen, "[> PostPeak Error! <]"));
    EXPECT_TRUE(ShowsText(screen, "[> Pausing for five seconds..."));
    EXPECT_EQ(screen.rows[0], Clip(banner, 60, true));
    session.Type("\x03");  // ends the pause
    EXPECT_EQ(session.WaitForEnd().exitCode, 255);
}

// A STATUS.DAT planted with escape sequences in its log path: the screen shows them as the code
// page's glyphs (byte 27 is an arrow); the terminal is never sent them.
TEST_F(TerminalRun, ControlBytesFromTheBbsFilesAreShownNotObeyed) {
    fixture::WriteFile(bbs_.HostDirectory(2) + "/status.dat",
                       fixture::StatusRecord("", "C:\\POD\\\x1b]0;owned\x07\x1b[2J\\"));
    pty_session::Session session(Run());
    EXPECT_EQ(session.WaitForEnd().exitCode, 0);
    std::string output = session.Output();
    EXPECT_EQ(output.find("\x1b]"), std::string::npos);
    EXPECT_EQ(output.find("\x1b[2J"), std::string::npos);
    EXPECT_TRUE(ShowsText(session.Show("utf-8"), "\\←]0;owned←[2J\\"));
}

struct PlainCase {
    const char* name;
    const char* term;
};

void PrintTo(const PlainCase& c, std::ostream* os) {
    *os << c.name;
}

class PlainTerminal : public TerminalRun, public testing::WithParamInterface<PlainCase> {};

// A terminal that cannot be told apart from a printer gets the plain screen, without sequences.
TEST_P(PlainTerminal, GetsThePlainScreen) {
    std::vector<std::string> plain = PlainRows();
    pty_session::Options options = Run();
    options.term = GetParam().term;
    options.earlier = "";
    pty_session::Session session(options);
    EXPECT_EQ(session.WaitForEnd().exitCode, 0);
    std::string output = session.Output();
    EXPECT_EQ(output.find('\x1b'), std::string::npos);
    std::string text;
    for (size_t at = 0; at < output.size(); ++at) {
        if (output.compare(at, 2, "\r\n") != 0) text += output[at];
    }
    EXPECT_EQ(WithoutTime(program_run::ScreenRows(text)), WithoutTime(plain));
}

const PlainCase kPlainTerminals[] = {{"Unset", nullptr}, {"Empty", ""}, {"Dumb", "dumb"}};

INSTANTIATE_TEST_SUITE_P(Term, PlainTerminal, testing::ValuesIn(kPlainTerminals),
                         [](const testing::TestParamInfo<PlainCase>& info) {
                             return std::string(info.param.name);
                         });

// Ctrl-C with the output in a file: 255, and a word on standard error as for every bad end.
TEST_F(TerminalRun, PlainModeCtrlCSaysSoOnStandardError) {
    pty_session::Options options = Run(Hold(node1Read_));
    options.outputToFiles = true;
    pty_session::Session session(options);
    ASSERT_TRUE(session.WaitFor(node1Read_));
    session.Type("\x03");
    EXPECT_EQ(session.WaitForEnd().exitCode, 255);
    EXPECT_EQ(session.FileErrors(), "PostPeak: stopped by Ctrl-C.\n");
    EXPECT_NE(session.FileOutput().find("^C"), std::string::npos);
}

}  // namespace
#endif
