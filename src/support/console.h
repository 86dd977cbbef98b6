// The 80x25 colour text screen: a window, a cursor and current colours over a buffer of cells.
// The host renders the buffer on a terminal or as plain text (host/terminal.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "host/screen/screen_cells.h"

namespace console {

// At start-up: the whole screen is the window, blank in light grey on black, cursor top left.
void SetupConsole();

void SetWindow(int left, int top, int right, int bottom);
void ClearWindow();
void MoveCursor(int column, int row);  // window-relative; ignored outside the window
int CursorColumn();
int CursorRow();
void SetTextColour(int colour);  // 0-15, or 16 and up for colour mod 16 blinking
void SetBackground(int colour);  // colour mod 8
// Writes at the cursor in the current colours; wraps and scrolls within the window. Bytes 7, 8,
// 10 and 13 are bell, backspace, line feed and carriage return. A pending keyboard break is acted
// on first: "^C", a line end, and the run stops with exit code 255.
void WriteText(std::string_view text);
// The keyboard break's end of the run, for a break that a file operation met: "^C", a line end,
// exit code 255.
[[noreturn]] void StopForBreak();
void WaitMilliseconds(int milliseconds);
// The character in a cell of the whole screen, rows 1-25 and columns 1-80.
uint8_t ScreenCharAt(int row, int column);

// Shows what is waiting to be drawn now, before a long piece of work.
void UpdateScreen();
// Ends the screen for the host at the end of the run; returns 0 or the code of a failed write.
int FinishConsole();

struct Window {
    int left = 1;
    int top = 1;
    int right = host::kScreenColumns;
    int bottom = host::kScreenRows;
};
Window CurrentWindow();
const host::ScreenCells& Cells();

}  // namespace console
