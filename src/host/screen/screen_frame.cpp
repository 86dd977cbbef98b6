/*
 * Builds, as strings, the escape sequences that show the text screen on a terminal; nothing here
 * writes to it. FollowRow picks the screen rows in sight, and AppendFrame compares them with the
 * caller's ShownCells to send the differences. That record must match the terminal, so whoever
 * alters the terminal by other means has to clear known. Viewport and cursor positions count from
 * 1, array indexes from 0.
 */
#include "host/screen/screen_frame.h"

#include <algorithm>

#include "host/screen/screen_glyphs.h"

namespace host {

namespace {

// ANSI colour numbers in the order of the PC's colours 0-7.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The leading 0 resets, which ends the blink of an earlier cell. Colours 8-15 use the bright codes
// from 90: foreground 14 on background 1 with blink gives "0;93;44;5".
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

// The foreground does not count, since a blank shows none of it.
bool Visible(const Cell& cell) {
    return (cell.character != ' ' && cell.character != 0) || (cell.background & 7) != 0;
}

}  // namespace

Viewport FollowRow(const Viewport& previous, TerminalSize size, int row) {
    Viewport view;
    view.rows = std::clamp(size.rows, 1, kScreenRows);
    view.columns = std::clamp(size.columns, 1, kScreenColumns);
    row = std::clamp(row, 1, kScreenRows);
    // A top kept from a smaller terminal can be too low down: with 24 rows the largest is 2, so 9
    // becomes 2.
    int top = std::clamp(previous.top, 1, kScreenRows - view.rows + 1);
    if (row < top) top = row;
    if (row > top + view.rows - 1) top = row - view.rows + 1;
    view.top = top;
    return view;
}

void AppendFrame(std::string& out, const ScreenCells& cells, ScreenCursor cursor,
                 const Viewport& view, ShownCells& shown, bool colour) {
    // The old cells were laid out for another width, so their indexes no longer fit. A changed top
    // needs no reset: cells are kept by terminal row, and the comparison finds what moved.
    if (shown.rows != view.rows || shown.columns != view.columns) {
        shown.rows = view.rows;
        shown.columns = view.columns;
        shown.cells.assign(static_cast<size_t>(view.rows) * static_cast<size_t>(view.columns),
                           Cell{});
        shown.known = false;
    }
    int atRow = 0, atColumn = 0;  // the terminal's cursor, 0 when not known
    // Attributes are not carried over between frames, so the first cell drawn in colour sends its
    // own.
    bool attributesKnown = false;
    Cell attributes;
    for (int r = 1; r <= view.rows; ++r) {
        // Both r and view.top count from 1, hence the 2: top 2 and r 1 give cells[1], screen row
        // 2.
        const ScreenRow& row = cells[view.top + r - 2];
        for (int c = 1; c <= view.columns; ++c) {
            const Cell& cell = row[c - 1];
            Cell& was = shown.cells[static_cast<size_t>((r - 1) * view.columns + c - 1)];
            if (shown.known && cell == was) continue;
            // Adjacent changed cells need no new position; a skipped cell leaves atColumn behind c
            // and forces one.
            if (atRow != r || atColumn != c) AppendPosition(out, r, c);
            if (colour &&
                (!attributesKnown || cell.foreground != attributes.foreground ||
                 cell.background != attributes.background || cell.blink != attributes.blink)) {
                AppendAttributes(out, cell);
                attributes = cell;
                attributesKnown = true;
            }
            out += ScreenGlyph(cell.character);
            was = cell;
            atRow = r;
            atColumn = c + 1;
            // Past the last column terminals differ in where the cursor stands.
            if (atColumn > view.columns) atRow = 0;
        }
    }
    shown.known = true;
    // Sent even when no cell changed, since the cursor may have moved: screen row 10 with top 2 is
    // terminal row 9.
    AppendPosition(out, std::clamp(cursor.row - view.top + 1, 1, view.rows),
                   std::clamp(cursor.column, 1, view.columns));
}

// On a blank screen the loop ends at 0, and the clamped cursor row keeps the result at 1 or more.
int LowestUsedRow(const ScreenCells& cells, ScreenCursor cursor) {
    int lowest = kScreenRows;
    while (lowest > 0 &&
           std::none_of(cells[lowest - 1].begin(), cells[lowest - 1].end(), Visible)) {
        --lowest;
    }
    return std::max(lowest, std::clamp(cursor.row, 1, kScreenRows));
}

std::string LeavingSequence(const Viewport& view, int lowest, bool colour) {
    std::string out = colour ? "\x1b[0m" : "";
    AppendPosition(out, std::clamp(lowest - view.top + 1, 1, view.rows), 1);
    // Column 1 already, so a line feed alone; the blank rows below still have the screen's
    // black, and the shell's lines go there in its own colours.
    out += "\n\x1b[J";
    return out;
}

std::string ScrollOffSequence(TerminalSize size, bool colour) {
    std::string out = colour ? "\x1b[0m" : "";
    // Line feeds scroll only from the bottom row; from higher up the first ones would just move
    // the cursor down.
    AppendPosition(out, std::max(size.rows, 1), 1);
    out.append(static_cast<size_t>(std::max(size.rows, 1)), '\n');
    out += "\x1b[H";
    return out;
}

std::string EraseSequence(bool colour) {
    std::string out = colour ? "\x1b[0m" : "";
    out += "\x1b[H\x1b[2J";
    return out;
}

std::string PlainScreenText(const ScreenCells& cells) {
    std::string text;
    size_t keep = 0;  // length of text up to the last non-empty row
    for (const ScreenRow& row : cells) {
        int last = kScreenColumns;
        while (last > 0 && (row[last - 1].character == ' ' || row[last - 1].character == 0)) {
            --last;
        }
        for (int c = 0; c < last; ++c) text += ScreenGlyph(row[c].character);
        text += '\n';
        // Blank rows between used ones stay as bare line ends, while those after the last used row
        // are cut off below. A blank screen gives an empty string.
        if (last > 0) keep = text.size();
    }
    text.resize(keep);
    return text;
}

}  // namespace host
