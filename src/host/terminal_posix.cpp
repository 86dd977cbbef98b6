#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "host/fault_seam.h"
#include "host/run_codes.h"
#include "host/screen_frame.h"
#include "host/screen_glyphs.h"
#include "host/terminal.h"
#include "host/terminal_control.h"

namespace host {

namespace {

Renderer renderer = Renderer::Plain;
bool useColour = true;

TerminalSize size;
Viewport view;
ShownCells shown;
bool scrolledOff = false;  // the terminal's earlier content is in its scrollback
std::string pending;       // bytes waiting for the next write to the terminal

// The screen last handed over, for a redraw that a signal asks for while the run waits.
ScreenCells latest;
ScreenCursor latestCursor;
bool haveLatest = false;

TerminalSize QuerySize() {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
        return TerminalSize{window.ws_col, window.ws_row};
    }
    return TerminalSize{kScreenColumns, 24};  // a terminal that does not tell: the usual size
}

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

// One frame of the latest screen; at the end, with the terminal handed back below it.
int DrawLatest(bool finishing) {
    // A resize or stop during the write makes what was sent stale: draw again, a few times at
    // most, so that a window being dragged cannot hold the run.
    for (int round = 0;; ++round) {
        QuietTerminalInput();  // after a start in the background, once it is in the foreground
        std::string out;
        out.swap(pending);
        bool continued = TakeContinueRequest();
        bool resized = TakeResizeRequest();
        if (!scrolledOff || continued) {
            size = QuerySize();
            out += ScrollOffSequence(size, useColour);
            shown.known = false;
            scrolledOff = true;
        } else if (resized) {
            size = QuerySize();
            out += EraseSequence(useColour);
            shown.known = false;
        }
        if (TakeRepaintRequest()) shown.known = false;

        int lowest = LowestUsedRow(latest, latestCursor);
        view = FollowRow(view, size, latestCursor.row);
        if (finishing) view = FollowRow(view, size, lowest);
        AppendFrame(out, latest, latestCursor, view, shown, useColour);
        std::string leaving = LeavingSequence(view, lowest, useColour);
        if (finishing) out += leaving;
        SetLeavingBytes(finishing ? std::string() : leaving);

        NoteFrameWrite(true);
        int code = WriteAll(STDOUT_FILENO, out);
        NoteFrameWrite(false);
        if (code != 0 || !RedrawRequested() || round == 2) return code;
    }
}

}  // namespace

void StartScreen() {
    ChooseScreenGlyphs();
    const char* term = std::getenv("TERM");
    bool knownTerminal = term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
    renderer = isatty(STDOUT_FILENO) && knownTerminal ? Renderer::Terminal : Renderer::Plain;
    const char* noColour = std::getenv("NO_COLOR");
    useColour = noColour == nullptr || noColour[0] == '\0';
    TakeSignals(renderer == Renderer::Terminal);

    view = Viewport{};
    shown = ShownCells{};
    scrolledOff = false;
    pending.clear();
    haveLatest = false;
    if (renderer == Renderer::Terminal) QuietTerminalInput();
}

Renderer ScreenRenderer() {
    return renderer;
}

int ShowScreen(const ScreenCells& cells, ScreenCursor cursor) {
    if (renderer != Renderer::Terminal) return 0;
    latest = cells;
    latestCursor = cursor;
    haveLatest = true;
    return DrawLatest(false);
}

void RingBell() {
    if (renderer == Renderer::Terminal) pending += '\a';
}

int FinishScreen(const ScreenCells& cells, ScreenCursor cursor) {
    if (renderer != Renderer::Terminal) return WriteAll(STDOUT_FILENO, PlainScreenText(cells));
    latest = cells;
    latestCursor = cursor;
    haveLatest = true;
    int code = DrawLatest(true);
    RestoreTerminalInput();
    return code;
}

void WriteErrorLine(std::string_view line) {
    std::string bytes(line);
    bytes += '\n';
    WriteAll(STDERR_FILENO, bytes);
}

void SleepMilliseconds(int milliseconds) {
    milliseconds = PauseMilliseconds(milliseconds);
    if (milliseconds <= 0) return;
    using Clock = std::chrono::steady_clock;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now());
        if (left.count() <= 0) return;
        timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                      static_cast<long>(left.count() % 1'000'000'000)};
        if (nanosleep(&wait, nullptr) == 0 || errno != EINTR || BreakRequested()) return;
        // The report stays readable through a resize or a stop during its pause.
        if (renderer == Renderer::Terminal && haveLatest && RedrawRequested()) {
            (void)DrawLatest(false);
        }
    }
}

}  // namespace host
