// The caller's screen as one standalone HTML page: inline CSS, no script, the 80 columns in a
// monospace font on black, the colours from a VGA-like palette and the characters as Unicode.
// Every character of the bulletin reaches the page as text, never as markup.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "preview/caller_screen.h"

namespace page_view {

struct Rgb {
    uint8_t red, green, blue;
};

// The screen's 16 colours as a VGA card shows them: the dark ones at two thirds of full, brown
// with its green halved, the bright ones with a third added.
inline constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},  // black
    {0x00, 0x00, 0xAA},  // blue
    {0x00, 0xAA, 0x00},  // green
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0x00, 0x00},  // red
    {0xAA, 0x00, 0xAA},  // magenta
    {0xAA, 0x55, 0x00},  // brown
    {0xAA, 0xAA, 0xAA},  // light grey
    {0x55, 0x55, 0x55},  // dark grey
    {0x55, 0x55, 0xFF},  // light blue
    {0x55, 0xFF, 0x55},  // light green
    {0x55, 0xFF, 0xFF},  // light cyan
    {0xFF, 0x55, 0x55},  // light red
    {0xFF, 0x55, 0xFF},  // light magenta
    {0xFF, 0xFF, 0x55},  // yellow
    {0xFF, 0xFF, 0xFF},  // white
}};

// The page's geometry, in CSS pixels: each cell is one character of the font wide.
inline constexpr int kFontPixels = 20;
inline constexpr int kRowPixels = 24;
inline constexpr int kMarginPixels = 16;

// The page of the rows; title (UTF-8) names it in the browser: the bulletin's file name, say.
std::string PageView(const std::vector<caller_screen::Row>& rows, std::string_view title);

// A text as HTML character data or an attribute value: & < > " ' as references, bytes as they
// are otherwise.
std::string Escaped(std::string_view text);

}  // namespace page_view
