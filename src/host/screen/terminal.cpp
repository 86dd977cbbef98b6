// The renderers' bookkeeping, the same for every host: which renderer, the screen last handed
// over, the bell waiting for the next frame and the viewport; the frames composed here
// (screen_frame.h) go to the host's drawing half (os/terminal_drawing.h) as bytes, or as console
// cells where the console takes no sequences.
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

TerminalSize size;
Viewport view;
ShownCells shown;
bool scrolledOff = false;  // the terminal's earlier content is in its scrollback
std::string pending;       // bytes waiting for the next write to the terminal (a bell)

// The screen last handed over, for a redraw that a signal or a resize asks for while the run
// waits.
ScreenCells latest;
ScreenCursor latestCursor;
bool haveLatest = false;

int DrawWithSequences(bool finishing) {
    std::string out;
    out.swap(pending);
    bool continued = TakeContinueRequest();
    bool resized = TakeResizeRequest() || WindowSizeChanged(size);
    if (!scrolledOff || continued) {
        size = TerminalWindowSize();
        out += ScrollOffSequence(size, useColour);
        shown.known = false;
        scrolledOff = true;
    } else if (resized) {
        size = TerminalWindowSize();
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
    int code = WriteStandardOutput(out);
    NoteFrameWrite(false);
    return code;
}

int DrawWithConsoleApi(bool finishing) {
    if (!pending.empty()) {
        if (int code = WriteStandardOutput(pending)) return code;
        pending.clear();
    }
    if (!scrolledOff) {
        if (int code = ScrollConsoleOff()) return code;
        scrolledOff = true;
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

// One frame of the latest screen; at the end, with the terminal handed back below it. A resize or
// a stop during the write makes what was sent stale: drawn again, a few times at most, so that a
// window being dragged cannot hold the run.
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
    scrolledOff = false;
    pending.clear();
    haveLatest = false;
    if (terminal) QuietTerminalInput();
}

Renderer ScreenRenderer() {
    return renderer;
}

int ShowScreen(const ScreenCells& cells, ScreenCursor cursor) {
    if (renderer != Renderer::Terminal) return 0;
    KeepLatest(cells, cursor);
    return DrawLatest(false);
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
