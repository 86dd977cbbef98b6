// A bulletin as a caller's 80-column terminal shows it: the cells each row ends up with once the
// BBS has acted on its display codes, in the default palette. The terminal and page views draw
// these cells.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace caller_screen {

inline constexpr int kColumns = 80;
// The colour of text before any colour code: light grey, as a DOS screen starts.
inline constexpr uint8_t kLightGrey = 7;

struct Cell {
    // A code page 437 character; a marked cell holds a printable ASCII one.
    uint8_t character = ' ';
    uint8_t colour = kLightGrey;  // 0-15, the screen's colour numbers; the background is black
    // Part of a code that the preview shows in reverse video (^SB, a stray control byte).
    bool marked = false;
};

using Row = std::array<Cell, kColumns>;

// The rows the bulletin fills, from its first to the last that it writes to or ends.
std::vector<Row> ScreenOf(std::string_view bulletin);

// The screen colour (0-15) that the default palette gives a colour character.
uint8_t ColourOf(char colourCharacter);

}  // namespace caller_screen
