// The character set of the terminal that the screen is shown on, as the locale names it (LC_ALL,
// LC_CTYPE, LANG), and glyphs converted into it. The program itself keeps to the C locale: the
// host's is taken only for this, and put back.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace host {

// The set's name into characterSet ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968" for the C locale);
// true when it is UTF-8. Otherwise each of the 256 UTF-8 glyphs into converted, in the set, or
// empty where the set has no glyph of one column for it. Windows: always UTF-8, which its console
// takes as UTF-16 and a file or a pipe gets as a Linux host in a UTF-8 locale writes it.
bool LocaleGlyphs(const std::array<std::string_view, 256>& utf8, std::string& characterSet,
                  std::array<std::string, 256>& converted);

}  // namespace host
