// Code page 437: the block, shade and box characters the program draws with, and every character
// as UTF-8, for showing the screen on a host terminal or in plain text.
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

}  // namespace host
