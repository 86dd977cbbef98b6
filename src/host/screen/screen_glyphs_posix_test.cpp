#include "host/screen/screen_glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture.h"
#include "support/locales.h"
#include "support/test_helpers.h"

namespace {

struct GlyphCase {
    const char* name;
    const char* locale;
    const char* source;   // with charmap: built with localedef; null for one the host has
    const char* charmap;  // (C, C.UTF-8) or one that is meant to be missing
    const char* characterSet;
    std::vector<std::pair<uint8_t, std::string>> glyphs;
};

void PrintTo(const GlyphCase& c, std::ostream* os) {
    *os << c.name;
}

const GlyphCase kCases[] = {
    {"Utf8",
     "C.UTF-8",
     nullptr,
     nullptr,
     "UTF-8",
     {{0xB3, "│"}, {0xB0, "░"}, {0x82, "é"}, {0x01, "☺"}, {'A', "A"}}},
    {"CLocale",
     "C",
     nullptr,
     nullptr,
     "ANSI_X3.4-1968",
     {{0xB3, "|"},
      {0xC4, "-"},
      {0xDA, "+"},
      {0xB0, "."},
      {0xB1, ":"},
      {0xDB, "#"},
      {0x82, "e"},
      {0xFE, "*"},
      {0x00, " "},
      {'A', "A"}}},
    // The set has é, ß and ° but no frames or blocks.
    {"Latin1",
     "en_US.ISO-8859-1",
     "en_US",
     "ISO-8859-1",
     "ISO-8859-1",
     {{0x82, "\xE9"}, {0xE1, "\xDF"}, {0xF8, "\xB0"}, {0xB3, "|"}, {0xB0, "."}, {0xDB, "#"}}},
    // Frames and blocks but no é.
    {"Koi8R",
     "ru_RU.KOI8-R",
     "ru_RU",
     "KOI8-R",
     "KOI8-R",
     {{0xC4, "\x80"}, {0xB3, "\x81"}, {0xB0, "\x90"}, {0xDB, "\x8D"}, {0xFE, "\x94"}, {0x82, "e"}}},
    // The code page itself, whose bytes 1-31 are controls there, not the PC's symbols.
    {"Cp437",
     "en_US.IBM437",
     "en_US",
     "IBM437",
     "IBM437",
     {{0xB0, "\xB0"}, {0xC4, "\xC4"}, {0x82, "\x82"}, {0x01, "o"}, {0x10, ">"}}},
    // Not installed: a UTF-8 name is still a UTF-8 terminal; any other is taken as ASCII.
    {"MissingUtf8Locale", "xx_XX.UTF-8", nullptr, nullptr, "UTF-8", {{0xB3, "│"}}},
    {"MissingOtherLocale", "xx_XX.ISO-8859-1", nullptr, nullptr, "ANSI_X3.4-1968", {{0xB3, "|"}}},
};

class ScreenGlyphs : public testing::TestWithParam<GlyphCase> {
  protected:
    void TearDown() override { host::ChooseScreenGlyphs(); }  // back to the test's own locale
};

TEST_P(ScreenGlyphs, FollowTheLocalesCharacterSet) {
    const GlyphCase& c = GetParam();
    fixture::TempDir dir;
    if (c.source != nullptr) {
        std::string why = locales::Build(dir.path(), c.source, c.charmap);
        if (!why.empty()) GTEST_SKIP() << why;
    }
    {
        test_helpers::EnvSetting all("LC_ALL", c.locale);
        test_helpers::EnvSetting path("LOCPATH", dir.path());
        host::ChooseScreenGlyphs();
    }
    EXPECT_EQ(host::ScreenCharacterSet(), c.characterSet);
    for (const auto& [character, glyph] : c.glyphs) {
        EXPECT_EQ(host::ScreenGlyph(character), glyph) << "character " << int(character);
    }
    // One printable character of one column for every byte: never a control, which a terminal
    // would act on, nor a wider sequence that would shift the row.
    bool utf8 = std::string(c.characterSet) == "UTF-8";
    for (int character = 0; character < 256 && !utf8; ++character) {
        std::string_view glyph = host::ScreenGlyph(static_cast<uint8_t>(character));
        ASSERT_EQ(glyph.size(), 1u) << "character " << character;
        auto byte = static_cast<uint8_t>(glyph[0]);
        bool control = byte < 0x20 || byte == 0x7F;
        if (std::string(c.characterSet).rfind("ISO-8859", 0) == 0) {
            control = control || (byte >= 0x80 && byte < 0xA0);
        }
        EXPECT_FALSE(control) << "character " << character << " gives byte " << int(byte);
    }
    // The rest of the program keeps to the C locale whatever the terminal's is.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

INSTANTIATE_TEST_SUITE_P(Locales, ScreenGlyphs, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GlyphCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
