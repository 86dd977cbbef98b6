// The screen's code page 437 characters in the character set of the terminal they are shown on,
// which the locale names: UTF-8 as they are, another set (ISO-8859-x, KOI8, CP437 itself) where it
// has the glyph, and otherwise an ASCII stand-in (Cp437StandIn), so that a C locale or a cron mail
// still reads. Both renderers draw with these; the bulletin and RUNERROR.LOG keep their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Reads the character set from the locale (LC_ALL, LC_CTYPE, LANG) once at start-up. Until it is
// called the glyphs are UTF-8.
void ChooseScreenGlyphs();

// The bytes that show a code page 437 character: one glyph, one column wide.
std::string_view ScreenGlyph(uint8_t character);

// The character set the glyphs were chosen for, as the locale names it ("UTF-8", "ISO-8859-1",
// "ANSI_X3.4-1968" for the C locale).
const std::string& ScreenCharacterSet();
// Whether that set is UTF-8 (as it is until the glyphs are chosen).
bool ScreenIsUtf8();

}  // namespace host
