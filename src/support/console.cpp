/*
 * Keeps the screen as a buffer of cells and draws into it through Put, which handles control
 * bytes, wraps at the window's right edge and scrolls at its bottom. Cursor positions are relative
 * to the window, while the window and ScreenCharAt count from 1 on the whole screen. Drawing stays
 * in the buffer until Show hands it to the host. SetupConsole brings the shared state to its
 * start.
 */
#include "support/console.h"

#include "host/os/terminal_control.h"
#include "host/screen/terminal.h"
#include "support/run_end.h"
#include "support/run_error.h"

namespace console {

namespace {

host::ScreenCells cells;
Window window;
int cursorColumn = 1;  // window-relative
int cursorRow = 1;
uint8_t foreground = 7;
uint8_t background = 0;
bool blink = false;

int Width() {
    return window.right - window.left + 1;
}
int Height() {
    return window.bottom - window.top + 1;
}

host::Cell Blank() {
    return host::Cell{' ', foreground, background, blink};
}

host::ScreenCursor ScreenCursor() {
    // Both counts start at 1, hence the - 1: cursor column 3 in a window with left 11 is screen
    // column 13.
    return host::ScreenCursor{window.left + cursorColumn - 1, window.top + cursorRow - 1};
}

void Show() {
    run_error::CheckOutcome(host::ShowScreen(cells, ScreenCursor()));
}

void ScrollWindowUp() {
    // cells[r - 1] is screen row r and cells[r] the row below it. Going from the top down reads
    // each row before it is overwritten; a window of one row skips the loop and is just blanked.
    for (int r = window.top; r < window.bottom; ++r) {
        for (int c = window.left; c <= window.right; ++c) cells[r - 1][c - 1] = cells[r][c - 1];
    }
    for (int c = window.left; c <= window.right; ++c) cells[window.bottom - 1][c - 1] = Blank();
}

void LineFeed() {
    if (cursorRow < Height()) {
        ++cursorRow;
    } else {
        ScrollWindowUp();
    }
}

void Put(uint8_t character) {
    switch (character) {
        case 7:
            host::RingBell();
            return;
        case 8:
            if (cursorColumn > 1) --cursorColumn;
            return;
        case 10:
            LineFeed();
            return;
        case 13:
            cursorColumn = 1;
            return;
        default:
            break;
    }
    // One taken off for the window-relative count and one for the zero-based array.
    cells[window.top + cursorRow - 2][window.left + cursorColumn - 2] =
        host::Cell{character, foreground, background, blink};
    // The wrap comes as soon as the last column is filled, so a character in the window's last
    // cell scrolls at once.
    if (++cursorColumn > Width()) {
        cursorColumn = 1;
        LineFeed();
    }
}

void ActOnBreak() {
    if (host::BreakRequested()) StopForBreak();
}

}  // namespace

void StopForBreak() {
    // Cleared first, so that a later WriteText does not stop again for the same break.
    host::ClearBreakRequest();
    // Put is used because WriteText would look for a break again.
    for (char c : std::string_view("^C\r\n")) Put(static_cast<uint8_t>(c));
    Show();
    run_end::StopRun(255, "stopped by Ctrl-C.");
}

void SetupConsole() {
    host::StartScreen();
    for (host::ScreenRow& row : cells) row.fill(host::Cell{});
    window = Window{};
    cursorColumn = cursorRow = 1;
    foreground = 7;
    background = 0;
    blink = false;
}

void SetWindow(int left, int top, int right, int bottom) {
    // A refused window leaves the old window and the cursor as they were.
    if (left < 1 || left > right || right > host::kScreenColumns) return;
    if (top < 1 || top > bottom || bottom > host::kScreenRows) return;
    window = Window{left, top, right, bottom};
    cursorColumn = cursorRow = 1;
}

void ClearWindow() {
    for (int r = window.top; r <= window.bottom; ++r) {
        for (int c = window.left; c <= window.right; ++c) cells[r - 1][c - 1] = Blank();
    }
    cursorColumn = cursorRow = 1;
}

void MoveCursor(int column, int row) {
    if (column < 1 || column > Width() || row < 1 || row > Height()) return;
    cursorColumn = column;
    cursorRow = row;
}

int CursorColumn() {
    return cursorColumn;
}
int CursorRow() {
    return cursorRow;
}

void SetTextColour(int colour) {
    foreground = static_cast<uint8_t>(colour & 15);
    blink = colour >= 16;
}

void SetBackground(int colour) {
    background = static_cast<uint8_t>(colour & 7);
}

void WriteText(std::string_view text) {
    ActOnBreak();
    bool lineEnd = false;
    for (char c : text) {
        Put(static_cast<uint8_t>(c));
        lineEnd = lineEnd || c == '\n' || c == '\r';
    }
    // Text without a line end stays undrawn until something else calls Show.
    if (lineEnd) Show();
}

void WaitMilliseconds(int milliseconds) {
    Show();
    host::SleepMilliseconds(milliseconds);
}

uint8_t ScreenCharAt(int row, int column) {
    if (row < 1 || row > host::kScreenRows || column < 1 || column > host::kScreenColumns) {
        return 0;
    }
    return cells[row - 1][column - 1].character;
}

void UpdateScreen() {
    Show();
}

int FinishConsole() {
    return host::FinishScreen(cells, ScreenCursor());
}

Window CurrentWindow() {
    return window;
}
const host::ScreenCells& Cells() {
    return cells;
}

}  // namespace console
