// The screen's glyphs on Windows: always UTF-8 here. The console is given them as UTF-16
// (WriteConsoleW), which holds every glyph of code page 437 whatever the console's code page; a
// file or a pipe (the Task Scheduler's, a redirection) gets the UTF-8 bytes, as a Linux host in a
// UTF-8 locale writes them, so that a captured screen reads the same from both.
#include "host/cp437.h"
#include "host/screen_glyphs.h"

namespace host {

void ChooseScreenGlyphs() {}

std::string_view ScreenGlyph(uint8_t character) {
    return Cp437Glyph(character);
}

const std::string& ScreenCharacterSet() {
    static const std::string utf8 = "UTF-8";
    return utf8;
}

}  // namespace host
