// Showing the console's screen on a Windows host. Standard output a console: the terminal
// renderer, drawn with ANSI sequences where the console takes them (virtual terminal processing,
// Windows 10 and later; the frames are the POSIX renderer's, screen_frame.h, as UTF-16), and with
// the console API (WriteConsoleOutputW, SetConsoleCursorPosition) where it does not. Either way
// it shows the part of the 80x25 screen that fits the console window, following the cursor, and
// redraws it for a new window size at the next frame and during the error report's pause; the
// console's modes are set back at every end, and typed keys discarded (terminal_control_win32.cpp).
// Standard output a file or a pipe (the Task Scheduler's, a redirection): the plain renderer, the
// final screen as UTF-8 text, byte for byte what a Linux host writes in a UTF-8 locale.
#include <windows.h>
// After windows.h: the C runtime's own.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/fault_seam.h"
#include "host/run_codes.h"
#include "host/screen_frame.h"
#include "host/screen_glyphs.h"
#include "host/terminal.h"
#include "host/terminal_control.h"
#include "host/win32_console.h"
#include "host/win32_text.h"

namespace host {

namespace {

Renderer renderer = Renderer::Plain;
bool useColour = true;
bool virtualTerminal = false;  // the console takes ANSI sequences; else its API draws
WORD plainAttribute = 7;       // the console's colours as found, for a screen without colours

TerminalSize size;
Viewport view;
ShownCells shown;
bool scrolledOff = false;  // the console's earlier content is in its scrollback
std::string pending;       // what waits for the next write (a bell)

// The screen last handed over, for a redraw while the run waits.
ScreenCells latest;
ScreenCursor latestCursor;
bool haveLatest = false;

// What the C runtime writes to standard output and error (--help and --version, before the
// screen starts) goes as it is, with no CR put before each LF: binary, as every file of the
// program's own, so that a line ends as on Linux. Set before main runs.
const bool binaryStandardStreams = [] {
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
    return true;
}();

// Wine's console (wine 8) takes the mode of virtual terminal processing but does not carry the
// sequences out: there the console API draws, as on a Windows before 10.
bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

HANDLE Output() {
    return GetStdHandle(STD_OUTPUT_HANDLE);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The console window's rectangle in its screen buffer; a console that does not tell: 80x24.
SMALL_RECT Window() {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (GetConsoleScreenBufferInfo(Output(), &screen)) return screen.srWindow;
    return SMALL_RECT{0, 0, kScreenColumns - 1, 23};
}

TerminalSize SizeOf(const SMALL_RECT& window) {
    return TerminalSize{window.Right - window.Left + 1, window.Bottom - window.Top + 1};
}

bool operator!=(const TerminalSize& a, const TerminalSize& b) {
    return a.columns != b.columns || a.rows != b.rows;
}

// A console gets the text as UTF-16, anything else as its UTF-8 bytes.
int WriteAll(HANDLE out, std::string_view text) {
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return kDiskWriteError;
    if (IsConsole(out)) {
        std::wstring wide = win32::Wide(text);
        std::wstring_view left(wide);
        while (!left.empty()) {
            DWORD written = 0;
            DWORD chunk = left.size() < 8192 ? static_cast<DWORD>(left.size()) : 8192;
            if (!WriteConsoleW(out, left.data(), chunk, &written, nullptr) || written == 0) {
                return kDiskWriteError;
            }
            left.remove_prefix(written);
        }
        return 0;
    }
    while (!text.empty()) {
        DWORD written = 0;
        DWORD chunk = text.size() < 65536 ? static_cast<DWORD>(text.size()) : 65536;
        if (!WriteFile(out, text.data(), chunk, &written, nullptr) || written == 0) {
            return kDiskWriteError;
        }
        text.remove_prefix(written);
    }
    return 0;
}

// One frame in ANSI sequences, as the POSIX renderer sends it.
int DrawWithSequences(bool finishing) {
    std::string out;
    out.swap(pending);
    TerminalSize now = SizeOf(Window());
    if (!scrolledOff) {
        size = now;
        out += ScrollOffSequence(size, useColour);
        shown.known = false;
        scrolledOff = true;
    } else if (now != size) {
        size = now;
        out += EraseSequence(useColour);
        shown.known = false;
    }
    int lowest = LowestUsedRow(latest, latestCursor);
    view = FollowRow(view, size, latestCursor.row);
    if (finishing) view = FollowRow(view, size, lowest);
    AppendFrame(out, latest, latestCursor, view, shown, useColour);
    std::string leaving = LeavingSequence(view, lowest, useColour);
    if (finishing) out += leaving;
    SetLeavingBytes(finishing ? std::string() : leaving);
    return WriteAll(Output(), out);
}

COORD At(const SMALL_RECT& window, int column, int row) {
    return COORD{static_cast<SHORT>(window.Left + column - 1),
                 static_cast<SHORT>(window.Top + row - 1)};
}

// One frame through the console API: the whole viewport in one write, then the cursor.
int DrawWithConsoleApi(bool finishing) {
    HANDLE out = Output();
    if (!pending.empty()) {
        if (int code = WriteAll(out, pending)) return code;
        pending.clear();
    }
    SMALL_RECT window = Window();
    if (!scrolledOff) {
        // As many line ends as the window has rows, from its bottom row: what it showed goes up
        // into the buffer's scrollback, and the console moves the window down with them.
        SetConsoleCursorPosition(out, COORD{window.Left, window.Bottom});
        if (int code = WriteAll(out, std::string(static_cast<size_t>(SizeOf(window).rows), '\n'))) {
            return code;
        }
        window = Window();
        scrolledOff = true;
    }
    size = SizeOf(window);
    int lowest = LowestUsedRow(latest, latestCursor);
    view = FollowRow(view, size, latestCursor.row);
    if (finishing) view = FollowRow(view, size, lowest);
    std::vector<win32::ConsoleCell> cells =
        win32::ConsoleCells(latest, view, useColour, plainAttribute);
    std::vector<CHAR_INFO> info(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        info[i].Char.UnicodeChar = cells[i].glyph;
        info[i].Attributes = cells[i].attribute;
    }
    SMALL_RECT region{window.Left, window.Top, static_cast<SHORT>(window.Left + view.columns - 1),
                      static_cast<SHORT>(window.Top + view.rows - 1)};
    if (!WriteConsoleOutputW(out, info.data(),
                             COORD{static_cast<SHORT>(view.columns), static_cast<SHORT>(view.rows)},
                             COORD{0, 0}, &region)) {
        return kDiskWriteError;
    }
    if (!finishing) {
        SetConsoleCursorPosition(out,
                                 At(window, std::clamp(latestCursor.column, 1, view.columns),
                                    std::clamp(latestCursor.row - view.top + 1, 1, view.rows)));
        return 0;
    }
    // Handed back: the console's own colours, the cursor at the start of the line below. A blank
    // in those colours there, so that a console drawn on a terminal (wine's) sends them too.
    SetConsoleTextAttribute(out, plainAttribute);
    SetConsoleCursorPosition(out, At(window, 1, std::clamp(lowest - view.top + 1, 1, view.rows)));
    return WriteAll(out, "\n \r");
}

// One frame of the latest screen; at the end, with the console handed back below it. A window
// resized during the write makes what was drawn stale: drawn again, a few times at most.
int DrawLatest(bool finishing) {
    for (int round = 0;; ++round) {
        QuietTerminalInput();
        int code = virtualTerminal ? DrawWithSequences(finishing) : DrawWithConsoleApi(finishing);
        if (code != 0 || round == 2 || !(SizeOf(Window()) != size)) return code;
    }
}

}  // namespace

void StartScreen() {
    ChooseScreenGlyphs();
    renderer = IsConsole(Output()) ? Renderer::Terminal : Renderer::Plain;
    const char* noColour = std::getenv("NO_COLOR");
    useColour = noColour == nullptr || noColour[0] == '\0';
    TakeSignals(renderer == Renderer::Terminal);

    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (renderer == Renderer::Terminal && GetConsoleScreenBufferInfo(Output(), &screen)) {
        plainAttribute = screen.wAttributes;
    }
    virtualTerminal = renderer == Renderer::Terminal && !UnderWine() && win32::TakeConsoleOutput();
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
    if (renderer != Renderer::Terminal) return WriteAll(Output(), PlainScreenText(cells));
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
    WriteAll(GetStdHandle(STD_ERROR_HANDLE), bytes);
}

// Waits on the keyboard break's event; a console window resized meanwhile is redrawn.
void SleepMilliseconds(int milliseconds) {
    milliseconds = PauseMilliseconds(milliseconds);
    if (milliseconds <= 0) return;
    HANDLE breakEvent = win32::BreakEvent();
    ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= end || BreakRequested()) return;
        DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(end - now, 100));
        if (breakEvent != nullptr) {
            if (WaitForSingleObject(breakEvent, wait) == WAIT_OBJECT_0) return;
        } else {
            Sleep(wait);
        }
        if (renderer == Renderer::Terminal && haveLatest && SizeOf(Window()) != size) {
            (void)DrawLatest(false);
        }
    }
}

}  // namespace host
