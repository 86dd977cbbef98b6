/*
 * Draws the console's screen on a terminal by sending only the cells that differ from the last
 * frame, or writes it once as text at the end. StartScreen must come first, since it picks the
 * renderer that the other calls branch on. On a terminal, bells and frames gather in one pending
 * string, which ShowScreen and FinishScreen empty into a single WriteAll. SIGINT only raises a
 * flag, which cuts a sleep short and which callers poll.
 */
#include "host/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "host/cp437.h"
#include "host/fault_seam.h"
#include "host/run_codes.h"

namespace host {

namespace {

// A signal handler may portably write little more than this type; volatile makes each read see the
// handler's store.
volatile std::sig_atomic_t breakFlag = 0;

Renderer renderer = Renderer::Plain;
bool useColour = true;

// What the terminal shows now, so that only changes are drawn.
ScreenCells shown;
bool shownKnown = false;
std::string pending;  // bytes waiting for the next write to the terminal

int echoFd = -1;  // the terminal whose ECHOCTL we cleared, -1 when untouched
termios savedTermios{};

extern "C" void OnInterrupt(int) {
    breakFlag = 1;
}

// A size that cannot be read counts as too small, which sends the output to the plain renderer.
bool TerminalLargeEnough() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
    return size.ws_col >= kScreenColumns && size.ws_row >= kScreenRows;
}

// With ECHOCTL on, Ctrl-C would print "^C" over the drawn screen. Only the first descriptor whose
// settings can be read is changed, and echoFd is set only if the change took, so RestoreEcho never
// writes back settings that were not altered.
void StopEchoOfControlCharacters() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!isatty(fd) || tcgetattr(fd, &savedTermios) != 0) continue;
        termios quiet = savedTermios;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
        if (tcsetattr(fd, TCSANOW, &quiet) == 0) echoFd = fd;
        return;
    }
}

void RestoreEcho() {
    if (echoFd < 0) return;
    tcsetattr(echoFd, TCSANOW, &savedTermios);
    echoFd = -1;
}

// A write may take only part of the bytes, so the loop goes on with the rest. EINTR is retried, so
// a break does not cut an escape sequence in half.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return kDiskWriteError;
        }
        if (n == 0) return kDiskWriteError;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// ANSI colour numbers in the order of the PC's colours 0-7.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The leading 0 resets everything first, which is how blink goes off again. Foreground 12 on
// background 1 gives 90 + 1 and 40 + 4, that is "0;91;44".
void AppendAttributes(std::string& out, const Cell& cell) {
    out += "\x1b[0;";
    int fg = cell.foreground & 15;
    out += std::to_string(fg < 8 ? 30 + kAnsiOrder[fg] : 90 + kAnsiOrder[fg - 8]);
    out += ';';
    out += std::to_string(40 + kAnsiOrder[cell.background & 7]);
    if (cell.blink) out += ";5";
    out += 'm';
}

void AppendPosition(std::string& out, int row, int column) {
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
}

void AppendChanges(std::string& out, const ScreenCells& cells, ScreenCursor cursor) {
    if (!shownKnown) out += "\x1b[H\x1b[2J";
    int atRow = 0, atColumn = 0;  // terminal cursor, 0 when unknown
    bool attributesKnown = false;
    Cell attributes;
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenColumns; ++c) {
            const Cell& cell = cells[r][c];
            if (shownKnown && cell == shown[r][c]) continue;
            // A skipped cell leaves atColumn behind, so a move is sent only after a gap: with
            // changes in columns 1, 2 and 5, column 2 follows on by itself and column 5 needs a
            // new position.
            if (atRow != r + 1 || atColumn != c + 1) AppendPosition(out, r + 1, c + 1);
            if (useColour &&
                (!attributesKnown || cell.foreground != attributes.foreground ||
                 cell.background != attributes.background || cell.blink != attributes.blink)) {
                AppendAttributes(out, cell);
                attributes = cell;
                attributesKnown = true;
            }
            out += Cp437Glyph(cell.character);
            atRow = r + 1;
            atColumn = c + 2;  // past column 80 the terminal's position is not relied on
            if (atColumn > kScreenColumns) atRow = 0;
        }
    }
    AppendPosition(out, cursor.row, cursor.column);
    shown = cells;
    shownKnown = true;
}

}  // namespace

void StartScreen() {
    // A closed pipe must end the run as a failed write (101), not kill it.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    // A file grown past the size limit must end the run as a failed write (101), not kill it.
    sigaction(SIGXFSZ, &ignore, nullptr);
    // Without SA_RESTART: a file operation that waits returns, so that the break is acted on.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    const char* term = std::getenv("TERM");
    bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    renderer = isatty(STDOUT_FILENO) && !dumb && TerminalLargeEnough() ? Renderer::Terminal
                                                                       : Renderer::Plain;
    const char* noColour = std::getenv("NO_COLOR");
    // NO_COLOR set to an empty string counts as not set.
    useColour = noColour == nullptr || noColour[0] == '\0';
    if (renderer == Renderer::Terminal) StopEchoOfControlCharacters();
}

Renderer ScreenRenderer() {
    return renderer;
}

bool BreakRequested() {
    return breakFlag != 0;
}
void ClearBreakRequest() {
    breakFlag = 0;
}

int ShowScreen(const ScreenCells& cells, ScreenCursor cursor) {
    if (renderer != Renderer::Terminal) return 0;
    AppendChanges(pending, cells, cursor);
    // The swap leaves pending empty before the write, so a bell is sent with one frame only.
    std::string bytes;
    bytes.swap(pending);
    return WriteAll(STDOUT_FILENO, bytes);
}

void RingBell() {
    if (renderer == Renderer::Terminal) pending += '\a';
}

int FinishScreen(const ScreenCells& cells, ScreenCursor cursor) {
    if (renderer == Renderer::Terminal) {
        AppendChanges(pending, cells, cursor);
        if (useColour) pending += "\x1b[0m";
        std::string bytes;
        bytes.swap(pending);
        int code = WriteAll(STDOUT_FILENO, bytes);
        // Runs after a failed write too, so the terminal gets its echo back either way; the
        // write's code is returned afterwards.
        RestoreEcho();
        return code;
    }
    return WriteAll(STDOUT_FILENO, PlainScreenText(cells));
}

std::string PlainScreenText(const ScreenCells& cells) {
    std::string text;
    size_t keep = 0;  // length of text up to the last non-empty row
    for (const ScreenRow& row : cells) {
        int last = kScreenColumns;
        // Character 0 shows as a blank, so it is trimmed like a space; colours are not looked at.
        while (last > 0 && (row[last - 1].character == ' ' || row[last - 1].character == 0)) {
            --last;
        }
        for (int c = 0; c < last; ++c) text += Cp437Glyph(row[c].character);
        text += '\n';
        if (last > 0) keep = text.size();
    }
    // Cuts the empty rows at the end but keeps those in between: rows "A", empty, "B" and then
    // only empty ones give "A\n\nB\n". A blank screen gives an empty string.
    text.resize(keep);
    return text;
}

void WriteErrorLine(std::string_view line) {
    std::string bytes(line);
    bytes += '\n';
    WriteAll(STDERR_FILENO, bytes);
}

void SleepMilliseconds(int milliseconds) {
    milliseconds = PauseMilliseconds(milliseconds);
    if (milliseconds <= 0) return;
    // 1500 ms becomes 1 s and 500,000,000 ns; the nanosecond part must stay below one second or
    // nanosleep refuses it.
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000L};
    // An interrupted nanosleep stores the time remaining in left, so a signal other than the break
    // resumes the wait without lengthening it.
    while (nanosleep(&left, &left) != 0 && errno == EINTR && !BreakRequested()) {
    }
}

}  // namespace host
