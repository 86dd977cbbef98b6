// The screen's cells in the neutral form that a console's API draws (os/terminal_drawing.h): each
// code page 437 character as its UTF-16 glyph, with the console's attribute of its colours.
#pragma once

#include <cstdint>
#include <vector>

#include "host/os/terminal_drawing.h"
#include "host/screen/screen_cells.h"
#include "host/screen/screen_frame.h"

namespace host {

// The cells of the viewport row by row, with the console's attribute of their colours, or
// plainAttribute for all when there are no colours. Blinking has no attribute and is left out.
std::vector<ConsoleCell> ConsoleCells(const ScreenCells& cells, const Viewport& view, bool colour,
                                      uint16_t plainAttribute);
// The UTF-16 glyph of a CP437 character: one code unit, since every glyph is in the BMP.
wchar_t ConsoleGlyph(uint8_t character);

}  // namespace host
