#include <algorithm>

#include "host/screen_glyphs.h"
#include "host/win32_console.h"
#include "host/win32_text.h"

namespace host::win32 {

wchar_t ConsoleGlyph(uint8_t character) {
    std::wstring wide = Wide(ScreenGlyph(character));
    return wide.size() == 1 ? wide[0] : L'?';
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

}  // namespace host::win32
