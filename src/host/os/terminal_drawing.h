// The host's half of showing the screen: whether standard output is a terminal (a console on
// Windows), its window's size, the bytes written to it and the waits of the error report; and,
// for a Windows console that takes no ANSI sequences, the console API's drawing of cells given in
// a neutral form, characters and attributes. What a frame holds is composed above, the same for
// every host (screen/terminal.cpp); this knows nothing of the screen's cells.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// A terminal window's size in character cells; the PC screen's until one is asked.
struct TerminalSize {
    int columns = 80;
    int rows = 25;
};

// Whether the screen is drawn on standard output as the run goes: a terminal, with TERM set and
// not "dumb" (POSIX), or a console (Windows).
bool OutputIsTerminal();
// Takes the terminal for drawing, once OutputIsTerminal said it is one. True when it takes ANSI
// sequences (every POSIX terminal; a Windows console with virtual terminal processing, but not
// wine's, which takes the mode without carrying the sequences out); else DrawConsoleFrame draws.
bool TakeTerminalOutput();
// The window's size now; a terminal that does not tell: 80x24.
TerminalSize TerminalWindowSize();
// Whether the window has a size other than shown, where the host tells it only when asked
// (Windows); where a signal tells it (POSIX, terminal_control.h), never.
bool WindowSizeChanged(TerminalSize shown);

// All the bytes to standard output or error (a Windows console gets them as UTF-16). Returns 0 or
// kDiskWriteError.
int WriteStandardOutput(std::string_view bytes);
int WriteStandardError(std::string_view bytes);

// Waits until end, a keyboard break or something that may call for a redraw (a signal on POSIX,
// a tenth of a second gone on Windows). False when the end or a break came, true when the wait
// returned early for the caller to look.
bool PauseUntil(std::chrono::steady_clock::time_point end);

// The console API's drawing. A cell as WriteConsoleOutputW takes it: its glyph as one UTF-16 unit
// and the console's attribute of its colours.
struct ConsoleCell {
    wchar_t glyph = L' ';
    uint16_t attribute = 7;
};
// The window's cells row by row from its top left, and where the cursor goes, 1-based. A frame
// that finishes hands the console back there instead, at the start of that row in the console's
// own colours, with a line end after it.
struct ConsoleFrame {
    std::vector<ConsoleCell> cells;
    int columns = 0;
    int rows = 0;
    int cursorColumn = 1;
    int cursorRow = 1;
    bool finishing = false;
};
// The console's colours as found, for a screen drawn without colours.
uint16_t ConsolePlainAttribute();
// Scrolls what the window shows into the console's scrollback: as many line ends as it has rows,
// from its bottom row. Returns 0 or kDiskWriteError.
int ScrollConsoleOff();
// Returns 0 or kDiskWriteError.
int DrawConsoleFrame(const ConsoleFrame& frame);

}  // namespace host
