/*
 * Names UTF-8 and returns true, leaving the glyph arrays unread and unfilled.
 */
#include "host/os/locale_glyphs.h"

namespace host {

bool LocaleGlyphs(const std::array<std::string_view, 256>&, std::string& characterSet,
                  std::array<std::string, 256>&) {
    characterSet = "UTF-8";
    return true;
}

}  // namespace host
