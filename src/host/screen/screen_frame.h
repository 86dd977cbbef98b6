// What a terminal is sent to show the console's screen: the part of the 80x25 cells that fits the
// terminal (a viewport that follows the cursor), drawn with ANSI sequences in the terminal's
// glyphs, changes only; the sequences that scroll earlier output away and that hand the terminal
// back below the screen; and the screen as plain text.
#pragma once

#include <string>
#include <vector>

#include "host/os/terminal_drawing.h"  // TerminalSize
#include "host/screen/screen_cells.h"

namespace host {

static_assert(TerminalSize{}.columns == kScreenColumns && TerminalSize{}.rows == kScreenRows);

// Screen rows top to top + rows - 1, columns 1 to columns, shown on the terminal's rows and
// columns from 1.
struct Viewport {
    int top = 1;
    int rows = kScreenRows;
    int columns = kScreenColumns;
};

// The viewport for a terminal of this size, moved from previous.top as little as shows screen row
// row: on 80x24 it stays at rows 1-24 until the cursor reaches row 25, then shows rows 2-25.
Viewport FollowRow(const Viewport& previous, TerminalSize size, int row);

// What the terminal shows in the viewport's cells, by terminal row, so that a frame sends only
// what changed. Not known: the next frame draws every cell.
struct ShownCells {
    std::vector<Cell> cells;
    int rows = 0;
    int columns = 0;
    bool known = false;
};

// Appends what brings the terminal from shown to the screen's cells in the viewport, and the
// cursor to its place (its row clipped to the viewport); shown then holds the new cells.
void AppendFrame(std::string& out, const ScreenCells& cells, ScreenCursor cursor,
                 const Viewport& view, ShownCells& shown, bool colour);

// The lowest screen row with a character or a background colour on it, or the cursor's row when
// that is lower.
int LowestUsedRow(const ScreenCells& cells, ScreenCursor cursor);

// Hands the terminal back: attributes reset and the cursor at the start of the line below screen
// row lowest (on the terminal's last row a line end scrolls it up one line first), the rows from
// there down blanked in the terminal's own colours.
std::string LeavingSequence(const Viewport& view, int lowest, bool colour);

// Scrolls all the terminal shows into its scrollback, leaving it blank: from its bottom row, as
// many line ends as it has rows.
std::string ScrollOffSequence(TerminalSize size, bool colour);
// Blanks the terminal where it stands, for a redraw at a new size.
std::string EraseSequence(bool colour);

// Plain form of the screen in the terminal's glyphs (screen_glyphs.h): rows without trailing
// blanks, each ended by "\n", trailing empty rows left out.
std::string PlainScreenText(const ScreenCells& cells);

}  // namespace host
