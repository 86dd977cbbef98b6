// Screen texts with inline colour codes: a bar and two characters naming a colour (|14 yellow,
// |17 blue background).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace colour_writer {

void ColourWrite(std::string_view text);
void ColourWriteLn(std::string_view text);
// Centres the visible part of a coded text on an 80-column line, then ColourWriteLn.
void CentreLine(std::string_view text);
void SetColour(int colour);
// Moves the cursor to column and row of the window and writes text there in a text colour of the
// console's (16 and up blink).
void WriteAt(int column, int row, int colour, std::string_view text);
void NewLine();
std::string IntToText(int32_t value);

}  // namespace colour_writer
