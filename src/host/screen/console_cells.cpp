#include "host/screen/console_cells.h"

#include <algorithm>
#include <string_view>

#include "host/screen/cp437.h"

namespace host {

// A console is given UTF-16, which holds every glyph of code page 437 whatever its code page: the
// glyph's UTF-8 (one to three bytes, all in the BMP) read as its one code unit.
wchar_t ConsoleGlyph(uint8_t character) {
    std::string_view utf8 = Cp437Glyph(character);
    auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(utf8[i])); };
    if (utf8.size() == 1 && byte(0) < 0x80) return static_cast<wchar_t>(byte(0));
    if (utf8.size() == 2) return static_cast<wchar_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F));
    if (utf8.size() == 3) {
        return static_cast<wchar_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) |
                                    (byte(2) & 0x3F));
    }
    return L'?';
}

// The console's attribute bits are the PC's colour numbers: blue 1, green 2, red 4 and intensity
// 8 for the text, the same shifted by four for the background.
std::vector<ConsoleCell> ConsoleCells(const ScreenCells& cells, const Viewport& view, bool colour,
                                      uint16_t plainAttribute) {
    std::vector<ConsoleCell> shown;
    shown.reserve(static_cast<size_t>(view.rows) * static_cast<size_t>(view.columns));
    for (int r = 0; r < view.rows; ++r) {
        const ScreenRow& row = cells[std::clamp(view.top + r, 1, kScreenRows) - 1];
        for (int c = 0; c < view.columns; ++c) {
            const Cell& cell = row[c];
            auto attribute =
                static_cast<uint16_t>((cell.foreground & 15) | ((cell.background & 7) << 4));
            shown.push_back(
                ConsoleCell{ConsoleGlyph(cell.character), colour ? attribute : plainAttribute});
        }
    }
    return shown;
}

}  // namespace host
