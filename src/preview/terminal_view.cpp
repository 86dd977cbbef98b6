#include "preview/terminal_view.h"

#include "host/screen/screen_glyphs.h"

namespace terminal_view {

namespace {

// The ANSI colour of each of the screen's eight dark colours (DOS numbers blue 1, ANSI red 1).
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Attributes(const caller_screen::Cell& cell) {
    int foreground = (cell.colour < 8 ? 30 : 90) + kAnsiOf[cell.colour % 8];
    return "\x1b[0;" + std::to_string(foreground) + ";40" + (cell.marked ? ";7m" : "m");
}

}  // namespace

std::string TerminalView(const std::vector<caller_screen::Row>& rows) {
    std::string text;
    for (const caller_screen::Row& row : rows) {
        std::string current;
        for (const caller_screen::Cell& cell : row) {
            std::string attributes = Attributes(cell);
            if (attributes != current) text += attributes;
            current = attributes;
            text += host::ScreenGlyph(cell.character);
        }
        // Reset before the line feed, so that a terminal scrolling up paints no black past the
        // 80 columns.
        text += "\x1b[0m\n";
    }
    return text;
}

}  // namespace terminal_view
