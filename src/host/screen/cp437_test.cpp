#include "host/screen/cp437.h"

#include <gtest/gtest.h>

namespace {

// One character at each end of every run of sixteen in the hand-made table, so that a character
// too many or too few anywhere shows; then the frame, block and shade pieces the screen draws.
TEST(Cp437StandIn, EveryGlyphHasAPrintableAsciiStandIn) {
    for (int c = 0; c < 256; ++c) {
        char standIn = host::Cp437StandIn(static_cast<uint8_t>(c));
        EXPECT_TRUE(standIn >= 0x20 && standIn < 0x7F) << "character " << c;
        if (c >= 0x20 && c < 0x7F) {
            EXPECT_EQ(standIn, static_cast<char>(c));
        }
    }
    struct Case {
        uint8_t character;
        char standIn;
    };
    const Case cases[] = {
        {0x00, ' '}, {0x01, 'o'}, {0x0F, '*'}, {0x10, '>'}, {0x1F, 'v'}, {0x7F, '^'}, {0x80, 'C'},
        {0x8F, 'A'}, {0x90, 'E'}, {0x9F, 'f'}, {0xA0, 'a'}, {0xAF, '>'}, {0xB0, '.'}, {0xB1, ':'},
        {0xB2, '#'}, {0xB3, '|'}, {0xBA, '|'}, {0xBF, '+'}, {0xC0, '+'}, {0xC4, '-'}, {0xC5, '+'},
        {0xCD, '-'}, {0xCF, '+'}, {0xD0, '+'}, {0xD9, '+'}, {0xDA, '+'}, {0xDB, '#'}, {0xDC, '#'},
        {0xDF, '#'}, {0xE0, 'a'}, {0xEF, 'n'}, {0xF0, '='}, {0xF8, 'o'}, {0xFE, '*'}, {0xFF, ' '},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::Cp437StandIn(c.character), c.standIn)
            << "character " << int(c.character) << " (" << host::Cp437Glyph(c.character) << ")";
    }
}

}  // namespace
