// The screen's glyphs on Windows: UTF-8 whatever the locale, as the console and a captured screen
// take them.
#include "host/screen/screen_glyphs.h"

#include <gtest/gtest.h>

#include "host/screen/cp437.h"

namespace {

TEST(Win32Console, GlyphsAreUtf8WhateverTheLocale) {
    host::ChooseScreenGlyphs();
    EXPECT_EQ(host::ScreenCharacterSet(), "UTF-8");
    for (int c = 0; c < 256; ++c) {
        auto character = static_cast<uint8_t>(c);
        EXPECT_EQ(host::ScreenGlyph(character), host::Cp437Glyph(character)) << c;
    }
}

}  // namespace
