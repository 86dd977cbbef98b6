// The renderers' bookkeeping, the same for every host: which renderer, the screen last handed
// over, the bytes the terminal has still to take and the viewport; the frames composed here
// (screen_frame.h) go to the host's drawing half (os/terminal_drawing.h) as bytes, or as console
// cells where the console takes no sequences.
//
// The screen never sets the pace of the run. A frame is composed when the clock says one is due,
// at most about 30 a second, and only once the terminal has taken the one before; it is the
// difference between the latest screen and what the terminal will show then, and the terminal is
// handed what it takes at once, the rest kept for the next call. Frames come less often while
// the terminal lags, at least one a second. Only the final screen, and the screen before the
// error report's pause, are waited for.
#include "host/screen/terminal.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "host/os/fault_seam.h"
#include "host/os/terminal_control.h"
#include "host/os/terminal_drawing.h"
#include "host/screen/console_cells.h"
#include "host/screen/safe_text.h"
#include "host/screen/screen_frame.h"
#include "host/screen/screen_glyphs.h"

namespace host {

namespace {

Renderer renderer = Renderer::Plain;
bool useColour = true;
bool sequences = true;  // the terminal takes ANSI sequences; else the console API draws

using Clock = std::chrono::steady_clock;
constexpr int kFrameMilliseconds = 33;  // at most about 30 frames a second
constexpr Clock::duration kSlowestInterval = std::chrono::seconds(1);
Clock::duration frameInterval = std::chrono::milliseconds(kFrameMilliseconds);

TerminalSize size;
Viewport view;
ShownCells shown;
bool roomMade = false;  // the screen has its rows below the terminal's earlier content
std::string pending;    // bytes the terminal has still to take (a frame, a bell)
Clock::time_point lastFrame;
Clock::duration interval = frameInterval;  // between frames: longer while the terminal lags

// The screen last handed over, for a redraw that a signal or a resize asks for while the run
// waits.
ScreenCells latest;
ScreenCursor latestCursor;
bool haveLatest = false;

// Composes a frame of the latest screen onto what the terminal has still to take; at the end,
// with the terminal handed back below it.
void ComposeFrame(bool finishing) {
    bool continued = TakeContinueRequest();
    bool resized = TakeResizeRequest() || WindowSizeChanged(size);
    bool repaint = TakeRepaintRequest();
    // What the terminal has still to take is stale then, and may stop inside a sequence: CAN ends
    // that one, and the frame draws everything.
    if ((continued || resized || repaint) && !pending.empty()) pending = "\x18";
    if (!roomMade || continued) {
        size = TerminalWindowSize();
        view = FollowRow(view, size, latestCursor.row);
        pending += MakeRoomSequence(view.rows, useColour);
        shown.known = false;
        roomMade = true;
    } else if (resized) {
        size = TerminalWindowSize();
        pending += EraseSequence(useColour);
        shown.known = false;
    }
    if (repaint) shown.known = false;

    int lowest = LowestUsedRow(latest, latestCursor);
    view = FollowRow(view, size, latestCursor.row);
    if (finishing) view = FollowRow(view, size, lowest);
    AppendFrame(pending, latest, latestCursor, view, shown, useColour);
    std::string leaving = LeavingSequence(view, lowest, useColour);
    if (finishing) pending += leaving;
    SetLeavingBytes(finishing ? std::string() : leaving);
}

// Hands the terminal what it takes now.
int Offer() {
    int code = OfferTerminalBytes(pending);
    NoteFrameWrite(!pending.empty());
    return code;
}

// The latest screen as the clock allows: a frame when one is due and the terminal has taken the
// last, else nothing but more of what it has still to take. A resize or a stop is drawn at once.
int DrawPaced() {
    bool redraw = RedrawRequested() || WindowSizeChanged(size);
    if (!pending.empty() && !redraw) {
        if (int code = Offer()) return code;
        if (!pending.empty()) return 0;
    }
    Clock::time_point now = Clock::now();
    if (!redraw && roomMade && now - lastFrame < interval) return 0;
    ComposeFrame(false);
    lastFrame = now;
    int code = Offer();
    // A terminal that could not take the frame at once lags: the next comes later.
    interval = pending.empty() ? std::max(interval / 2, frameInterval)
                               : std::min(interval * 2, kSlowestInterval);
    return code;
}

int DrawWithSequences(bool finishing) {
    ComposeFrame(finishing);
    NoteFrameWrite(true);
    int code = FlushTerminalBytes(pending);
    NoteFrameWrite(false);
    lastFrame = Clock::now();
    return code;
}

int DrawWithConsoleApi(bool finishing) {
    if (int code = FlushTerminalBytes(pending)) return code;
    if (!roomMade) {
        size = TerminalWindowSize();
        if (int code = MakeConsoleRoom(FollowRow(view, size, latestCursor.row).rows)) return code;
        roomMade = true;
    }
    size = TerminalWindowSize();
    int lowest = LowestUsedRow(latest, latestCursor);
    view = FollowRow(view, size, latestCursor.row);
    if (finishing) view = FollowRow(view, size, lowest);
    ConsoleFrame frame;
    frame.cells = ConsoleCells(latest, view, useColour, ConsolePlainAttribute());
    frame.columns = view.columns;
    frame.rows = view.rows;
    frame.finishing = finishing;
    if (finishing) {
        frame.cursorRow = std::clamp(lowest - view.top + 1, 1, view.rows);
    } else {
        frame.cursorColumn = std::clamp(latestCursor.column, 1, view.columns);
        frame.cursorRow = std::clamp(latestCursor.row - view.top + 1, 1, view.rows);
    }
    return DrawConsoleFrame(frame);
}

// The latest screen whole on the terminal, waiting for it to take everything; at the end, with
// the terminal handed back below it. A resize or a stop during the write makes what was sent
// stale: drawn again, a few times at most, so that a window being dragged cannot hold the run.
int DrawLatest(bool finishing) {
    for (int round = 0;; ++round) {
        QuietTerminalInput();  // after a start in the background, once it is in the foreground
        int code = sequences ? DrawWithSequences(finishing) : DrawWithConsoleApi(finishing);
        if (code != 0 || round == 2 || !(RedrawRequested() || WindowSizeChanged(size))) {
            return code;
        }
    }
}

void KeepLatest(const ScreenCells& cells, ScreenCursor cursor) {
    latest = cells;
    latestCursor = cursor;
    haveLatest = true;
}

}  // namespace

void StartScreen() {
    ChooseScreenGlyphs();
    bool terminal = OutputIsTerminal();
    renderer = terminal ? Renderer::Terminal : Renderer::Plain;
    const char* noColour = std::getenv("NO_COLOR");
    useColour = noColour == nullptr || noColour[0] == '\0';
    TakeSignals(terminal);
    sequences = !terminal || TakeTerminalOutput();

    view = Viewport{};
    shown = ShownCells{};
    roomMade = false;
    pending.clear();
    frameInterval = std::chrono::milliseconds(FrameMilliseconds(kFrameMilliseconds));
    interval = frameInterval;
    haveLatest = false;
    if (terminal) QuietTerminalInput();
}

Renderer ScreenRenderer() {
    return renderer;
}

int ShowScreen(const ScreenCells& cells, ScreenCursor cursor) {
    if (renderer != Renderer::Terminal) return 0;
    KeepLatest(cells, cursor);
    QuietTerminalInput();  // after a start in the background, once it is in the foreground
    if (!sequences) {
        // The console API draws at once and in place; only the clock paces it.
        Clock::time_point now = Clock::now();
        if (roomMade && now - lastFrame < frameInterval && !WindowSizeChanged(size)) return 0;
        lastFrame = now;
        return DrawWithConsoleApi(false);
    }
    return DrawPaced();
}

void RingBell() {
    if (renderer == Renderer::Terminal) pending += '\a';
}

int FinishScreen(const ScreenCells& cells, ScreenCursor cursor) {
    if (renderer != Renderer::Terminal) return WriteStandardOutput(PlainScreenText(cells));
    KeepLatest(cells, cursor);
    int code = DrawLatest(true);
    RestoreTerminalInput();
    return code;
}

void WriteErrorLine(std::string_view line) {
    // Host names go into these lines as their bytes are.
    std::string bytes = SafeText(line, ScreenIsUtf8());
    bytes += '\n';
    (void)WriteStandardError(bytes);
}

void SleepMilliseconds(int milliseconds) {
    // What the wait is for (the error report) is on the terminal whole before it.
    if (renderer == Renderer::Terminal && haveLatest) (void)DrawLatest(false);
    milliseconds = PauseMilliseconds(milliseconds);
    if (milliseconds <= 0) return;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (PauseUntil(end)) {
        // The report stays readable through a resize or a stop during its pause.
        if (renderer == Renderer::Terminal && haveLatest &&
            (RedrawRequested() || WindowSizeChanged(size))) {
            (void)DrawLatest(false);
        }
    }
}

}  // namespace host
