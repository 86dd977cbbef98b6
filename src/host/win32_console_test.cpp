// The Windows console's bookkeeping: the modes set while the screen is drawn and what they keep
// of those found, the cells the console API is given, and the glyphs as UTF-16.
#include "host/win32_console.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host/cp437.h"
#include "host/screen_glyphs.h"
#include "host/win32_text.h"

namespace {

using host::win32::ConsoleGlyph;

TEST(Win32Console, ModesWhileDrawingKeepTheRestOfThoseFound) {
    // As a console opens: cooked input with echo, quick edit on; output processed, wrapping.
    const DWORD input = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                        ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;
    const DWORD output = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
    EXPECT_EQ(host::win32::QuietInputMode(input), input & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    // Ctrl-C must stay an event, or no break would come: a console that had it off gets it.
    EXPECT_EQ(host::win32::QuietInputMode(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT),
              static_cast<uint32_t>(ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT));
    EXPECT_EQ(host::win32::DrawingOutputMode(output), output | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    EXPECT_EQ(host::win32::DrawingOutputMode(0),
              static_cast<uint32_t>(ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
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
        std::wstring wide = host::win32::Wide(host::ScreenGlyph(character));
        ASSERT_EQ(wide.size(), 1u) << c;
        EXPECT_EQ(ConsoleGlyph(character), wide[0]) << c;
    }
    EXPECT_EQ(host::ScreenCharacterSet(), "UTF-8");
}

TEST(Win32Console, CellsOfTheViewportWithTheConsolesAttributes) {
    host::ScreenCells cells;
    cells[1][0] = host::Cell{static_cast<uint8_t>(host::kFullBlock), 14, 1, false};  // row 2
    cells[1][1] = host::Cell{'x', 9, 0, true};
    cells[24][79] = host::Cell{'z', 15, 4, false};  // the bottom right corner

    host::Viewport view{2, 24, 80};  // an 80x24 console with the cursor low
    auto shown = host::win32::ConsoleCells(cells, view, true, 0x07);
    ASSERT_EQ(shown.size(), 24u * 80u);
    EXPECT_EQ(shown[0].glyph, L'\x2588');
    EXPECT_EQ(shown[0].attribute, 14 | (1 << 4));  // yellow on blue
    EXPECT_EQ(shown[1].glyph, L'x');
    EXPECT_EQ(shown[1].attribute, 9);  // blinking has no attribute
    EXPECT_EQ(shown.back().glyph, L'z');
    EXPECT_EQ(shown.back().attribute, 15 | (4 << 4));

    host::Viewport narrow{1, 25, 60};  // clipped on the right
    shown = host::win32::ConsoleCells(cells, narrow, false, 0x1F);
    ASSERT_EQ(shown.size(), 25u * 60u);
    EXPECT_EQ(shown[60].glyph, L'\x2588');                           // row 2, column 1
    for (const auto& cell : shown) ASSERT_EQ(cell.attribute, 0x1F);  // no colours: the console's
}

}  // namespace
