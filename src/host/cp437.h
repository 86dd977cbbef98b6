// Code page 437 characters as UTF-8, for showing the screen on a host terminal or in plain text.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// The glyph of a code page 437 character; 0 is shown as a blank.
std::string_view Cp437Glyph(uint8_t character);

}  // namespace host
