#include "host/screen/screen_frame.h"

#include <algorithm>

#include "host/screen/screen_glyphs.h"

namespace host {

namespace {

// ANSI colour numbers in the order of the PC's colours 0-7.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendAttributes(std::string& out, const Cell& cell) {
    out += "\x1b[0;";
    int fg = cell.foreground & 15;
    out += std::to_string(fg < 8 ? 30 + kAnsiOrder[fg] : 90 + kAnsiOrder[fg - 8]);
    out += ';';
    out += std::to_string(40 + kAnsiOrder[cell.background & 7]);
    if (cell.blink) out += ";5";
    out += 'm';
}

// ESC 7 saves the cursor, ESC 8 restores it (written "\033" + digit: "\x1b8" would be one hex
// escape).
constexpr const char* kToOrigin = "\0338";
// Some terminals forget a saved cursor once it is restored: each return to the origin saves it
// again.
constexpr const char* kBackToOrigin = "\0338\0337";
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";

void AppendSteps(std::string& out, int steps, char direction) {
    out += "\x1b[";
    if (steps != 1) out += std::to_string(steps);
    out += direction;
}

// From the terminal's cursor at row, column (0: not known) to toRow, toColumn, by relative steps:
// rows up or down, and the column itself.
void AppendMove(std::string& out, int& row, int& column, int toRow, int toColumn) {
    if (toRow > row) AppendSteps(out, toRow - row, 'B');
    if (toRow < row) AppendSteps(out, row - toRow, 'A');
    if (toColumn != column) {
        if (toColumn == 1) {
            out += '\r';
        } else {
            out += "\x1b[";
            out += std::to_string(toColumn);
            out += 'G';
        }
    }
    row = toRow;
    column = toColumn;
}

bool Visible(const Cell& cell) {
    return (cell.character != ' ' && cell.character != 0) || (cell.background & 7) != 0;
}

}  // namespace

Viewport FollowRow(const Viewport& previous, TerminalSize size, int row) {
    Viewport view;
    view.rows = std::clamp(size.rows, 1, kScreenRows);
    view.columns = std::clamp(size.columns, 1, kScreenColumns);
    row = std::clamp(row, 1, kScreenRows);
    int top = std::clamp(previous.top, 1, kScreenRows - view.rows + 1);
    if (row < top) top = row;
    if (row > top + view.rows - 1) top = row - view.rows + 1;
    view.top = top;
    return view;
}

void AppendFrame(std::string& out, const ScreenCells& cells, ScreenCursor cursor,
                 const Viewport& view, ShownCells& shown, bool colour) {
    if (shown.rows != view.rows || shown.columns != view.columns) {
        shown.rows = view.rows;
        shown.columns = view.columns;
        shown.cells.assign(static_cast<size_t>(view.rows) * static_cast<size_t>(view.columns),
                           Cell{});
        shown.known = false;
    }
    int cursorRow = std::clamp(cursor.row - view.top + 1, 1, view.rows);
    int cursorColumn = std::clamp(cursor.column, 1, view.columns);
    auto cellOf = [&](int r, int c) -> const Cell& { return cells[view.top + r - 2][c - 1]; };
    auto shownOf = [&](int r, int c) -> Cell& {
        return shown.cells[static_cast<size_t>((r - 1) * view.columns + c - 1)];
    };
    bool changed =
        !shown.known || cursorRow != shown.cursorRow || cursorColumn != shown.cursorColumn;
    for (int r = 1; r <= view.rows && !changed; ++r) {
        for (int c = 1; c <= view.columns && !changed; ++c)
            changed = !(cellOf(r, c) == shownOf(r, c));
    }
    if (!changed) return;

    if (!shown.known) out += kHideCursor;
    out += kBackToOrigin;
    int atRow = 1, atColumn = 1;  // the terminal's cursor; a column of 0 is not known
    bool attributesKnown = false;
    Cell attributes;
    for (int r = 1; r <= view.rows; ++r) {
        for (int c = 1; c <= view.columns; ++c) {
            const Cell& cell = cellOf(r, c);
            Cell& was = shownOf(r, c);
            if (shown.known && cell == was) continue;
            AppendMove(out, atRow, atColumn, r, c);
            if (colour &&
                (!attributesKnown || cell.foreground != attributes.foreground ||
                 cell.background != attributes.background || cell.blink != attributes.blink)) {
                AppendAttributes(out, cell);
                attributes = cell;
                attributesKnown = true;
            }
            out += ScreenGlyph(cell.character);
            was = cell;
            // Past the last column terminals differ in where the cursor stands on the row.
            atColumn = c < view.columns ? c + 1 : 0;
        }
    }
    shown.known = true;
    AppendMove(out, atRow, atColumn, cursorRow, cursorColumn);
    shown.cursorRow = cursorRow;
    shown.cursorColumn = cursorColumn;
}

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
    out += kToOrigin;
    int row = 1, column = 1;
    AppendMove(out, row, column, std::clamp(lowest - view.top + 1, 1, view.rows), 1);
    // Column 1 already, so a line feed alone; the blank rows below still have the screen's
    // black, and the shell's lines go there in its own colours.
    out += "\n\x1b[J";
    out += kShowCursor;
    return out;
}

std::string MakeRoomSequence(int rows, bool colour) {
    std::string out = colour ? "\x1b[0m" : "";
    rows = std::max(rows, 1);
    out += '\r';
    out.append(static_cast<size_t>(rows - 1), '\n');
    if (rows > 1) AppendSteps(out, rows - 1, 'A');
    out += "\0337";
    return out;
}

std::string EraseSequence(bool colour) {
    std::string out = colour ? "\x1b[0m" : "";
    out += "\x1b[H\x1b[2J\0337";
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
        if (last > 0) keep = text.size();
    }
    text.resize(keep);
    return text;
}

}  // namespace host
