// The cells a console's API is given, and the glyphs as UTF-16.
#include "host/screen/console_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "host/screen/cp437.h"

namespace {

using host::ConsoleGlyph;

// The UTF-8 of one UTF-16 unit of the BMP.
std::string Utf8Of(wchar_t unit) {
    auto u = static_cast<unsigned>(unit);
    if (u < 0x80) return std::string(1, static_cast<char>(u));
    if (u < 0x800) {
        return {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
    }
    return {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
            static_cast<char>(0x80 | (u & 0x3F))};
}

TEST(Win32Console, GlyphsAreOneUtf16UnitEach) {
    struct GlyphCase {
        uint8_t character;
        wchar_t glyph;
    };
    const GlyphCase cases[] = {
        {'A', L'A'},       {0x00, L' '},      {0x01, L'\x263A'},  // ☺
        {0x82, L'\x00E9'}, {0xB0, L'\x2591'}, {0xB3, L'\x2502'},  // é ░ │
        {0xC4, L'\x2500'}, {0xCD, L'\x2550'}, {0xDB, L'\x2588'},  // ─ ═ █
        {0xDF, L'\x2580'}, {0xFE, L'\x25A0'}, {0xFF, L'\x00A0'},  // ▀ ■ no-break space
    };
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.character));
        EXPECT_EQ(ConsoleGlyph(c.character), c.glyph);
    }
    // Every one of the 256 is the screen's UTF-8 glyph, as one code unit.
    for (int c = 0; c < 256; ++c) {
        auto character = static_cast<uint8_t>(c);
        EXPECT_EQ(Utf8Of(ConsoleGlyph(character)), host::Cp437Glyph(character)) << c;
    }
}

TEST(Win32Console, CellsOfTheViewportWithTheConsolesAttributes) {
    host::ScreenCells cells;
    cells[1][0] = host::Cell{static_cast<uint8_t>(host::kFullBlock), 14, 1, false};  // row 2
    cells[1][1] = host::Cell{'x', 9, 0, true};
    cells[24][79] = host::Cell{'z', 15, 4, false};  // the bottom right corner

    host::Viewport view{2, 24, 80};  // an 80x24 console with the cursor low
    auto shown = host::ConsoleCells(cells, view, true, 0x07);
    ASSERT_EQ(shown.size(), 24u * 80u);
    EXPECT_EQ(shown[0].glyph, L'\x2588');
    EXPECT_EQ(shown[0].attribute, 14 | (1 << 4));  // yellow on blue
    EXPECT_EQ(shown[1].glyph, L'x');
    EXPECT_EQ(shown[1].attribute, 9);  // blinking has no attribute
    EXPECT_EQ(shown.back().glyph, L'z');
    EXPECT_EQ(shown.back().attribute, 15 | (4 << 4));

    host::Viewport narrow{1, 25, 60};  // clipped on the right
    shown = host::ConsoleCells(cells, narrow, false, 0x1F);
    ASSERT_EQ(shown.size(), 25u * 60u);
    EXPECT_EQ(shown[60].glyph, L'\x2588');                           // row 2, column 1
    for (const auto& cell : shown) ASSERT_EQ(cell.attribute, 0x1F);  // no colours: the console's
}

}  // namespace
