// Code page 437: the block, shade and box characters the program draws with, and every character
// as UTF-8 and as an ASCII stand-in, for showing the screen on a host terminal or in plain text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// As the bytes of a text.
constexpr char kLightShade = '\xB0';        // ░
constexpr char kMediumShade = '\xB1';       // ▒
constexpr char kDarkShade = '\xB2';         // ▓
constexpr char kFullBlock = '\xDB';         // █
constexpr char kLowerHalfBlock = '\xDC';    // ▄
constexpr char kUpperHalfBlock = '\xDF';    // ▀
constexpr char kSquare = '\xFE';            // ■
constexpr char kBoxVertical = '\xB3';       // │
constexpr char kBoxHorizontal = '\xC4';     // ─
constexpr char kBoxTopLeft = '\xDA';        // ┌
constexpr char kBoxTopRight = '\xBF';       // ┐
constexpr char kBoxBottomLeft = '\xC0';     // └
constexpr char kBoxBottomRight = '\xD9';    // ┘
constexpr char kDoubleHorizontal = '\xCD';  // ═

// The glyph of a code page 437 character; 0 is shown as a blank.
std::string_view Cp437Glyph(uint8_t character);
// A DOS text as UTF-8: the printable ASCII characters as they are, every other byte as its glyph.
std::string Cp437Text(std::string_view text);

// A DOS name as the host names it in UTF-8: ASCII as it is, each byte from 128 up as its glyph (so
// that no two DOS names share a host name), as Windows and newer DOS emulators keep such names.
std::string Cp437Name(std::string_view name);

// The printable ASCII character that stands in for a glyph where the terminal's character set
// lacks it: ASCII itself; - | + for box lines and corners; # for blocks; . and : for the light and
// medium shades, so that the progress meter's empty part differs from its full one; the letter
// without its accent; the nearest sign for the rest (README.md lists them all).
char Cp437StandIn(uint8_t character);

}  // namespace host
