/*
 * Keeps one ready string for each of the 256 code page 437 bytes. ChooseScreenGlyphs fills the
 * table and sets the character set's name with it, and the getters only read what it left.
 */
#include "host/screen/screen_glyphs.h"

#include <array>

#include "host/os/locale_glyphs.h"
#include "host/screen/cp437.h"

namespace host {

namespace {

std::array<std::string, 256> glyphs;
bool glyphsChosen = false;
bool glyphsUtf8 = true;
std::string characterSet = "UTF-8";

}  // namespace

void ChooseScreenGlyphs() {
    std::array<std::string_view, 256> utf8;
    for (int c = 0; c < 256; ++c) utf8[c] = Cp437Glyph(static_cast<uint8_t>(c));
    std::array<std::string, 256> converted;
    bool utf8Set = LocaleGlyphs(utf8, characterSet, converted);
    glyphsUtf8 = utf8Set;
    for (int c = 0; c < 256; ++c) {
        auto character = static_cast<uint8_t>(c);
        std::string glyph;
        if (utf8Set) {
            glyph = utf8[c];
        } else if (character >= 0x20 && character < 0x7F) {
            glyph = std::string(1, static_cast<char>(character));  // ASCII is in every set
        } else {
            glyph = converted[c];
        }
        glyphs[c] = glyph.empty() ? std::string(1, Cp437StandIn(character)) : glyph;
    }
    glyphsChosen = true;
}

// Once chosen, the view points into the table, so it must not be kept across another
// ChooseScreenGlyphs call.
std::string_view ScreenGlyph(uint8_t character) {
    if (!glyphsChosen) return Cp437Glyph(character);
    return glyphs[character];
}

bool ScreenIsUtf8() {
    return glyphsUtf8;
}

const std::string& ScreenCharacterSet() {
    return characterSet;
}

}  // namespace host
