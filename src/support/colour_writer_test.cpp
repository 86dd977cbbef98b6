/*
 * Writes coded texts to the real console and reads the result back from its cells, cursor and
 * colours. Tables of cases cover single codes, centring and number texts, while the fixture tests
 * follow colours across several calls. The console's state outlives a test, so the fixtures that
 * draw set it up anew before each one.
 */
#include "support/colour_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/console.h"
#include "support/test_helpers.h"

namespace {

using test_helpers::CellAt;
using test_helpers::Row;

// The colours in force now, seen on a character written with them.
host::Cell ColoursNow() {
    // Writing the Z moves the cursor, so check the cursor's position before calling this. The Z
    // then stands one column left of the cursor: left + column - 1 would be the cursor's own
    // screen column, and one less is the Z. This holds as long as the Z does not fill the window's
    // last column, where the cursor wraps.
    console::WriteText("Z");
    return CellAt(console::CurrentWindow().top + console::CursorRow() - 1,
                  console::CurrentWindow().left + console::CursorColumn() - 2);
}

struct CodeCase {
    std::string text;
    std::string shown;
    uint8_t foreground;  // in force afterwards; the console starts at 7 on 0
    uint8_t background;
};

// Prints the coded text quoted, so that blanks and an empty text can be seen in a failure message.
void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class ColourWriteCodes : public testing::TestWithParam<CodeCase> {
  protected:
    void SetUp() override { console::SetupConsole(); }
};

TEST_P(ColourWriteCodes, ShowsTextAndObeysCodes) {
    const CodeCase& c = GetParam();
    colour_writer::ColourWrite(c.text);
    EXPECT_EQ(Row(1), c.shown);
    // The codes must not move the cursor: after "|14abc" it stands in column 4, just behind the
    // three letters shown.
    EXPECT_EQ(console::CursorColumn(), static_cast<int>(c.shown.size()) + 1);
    EXPECT_EQ(ColoursNow(), (host::Cell{'Z', c.foreground, c.background, false}));
}

// The console reads at most two characters behind a bar as the number. In "|12|-1x" the second
// code is -1, out of range, so the 12 set before stays in force; a case that began at the default
// 7 could not tell "unchanged" from "reset".
INSTANTIATE_TEST_SUITE_P(
    Cases, ColourWriteCodes,
    testing::Values(
        CodeCase{"", "", 7, 0}, CodeCase{"abc", "abc", 7, 0}, CodeCase{"|14abc", "abc", 14, 0},
        CodeCase{"|17abc", "abc", 7, 1},  // background, foreground unchanged
        CodeCase{"|15|23x", "x", 15, 7}, CodeCase{"|17|16x", "x", 7, 0},
        CodeCase{"|00x", "x", 0, 0},
        // out of range or no number: no effect, and the three characters vanish
        CodeCase{"|99x", "x", 7, 0}, CodeCase{"|24x", "x", 7, 0}, CodeCase{"|ab", "", 7, 0},
        CodeCase{"|12|-1x", "x", 12, 0}, CodeCase{"|12|7 x", "x", 12, 0},
        CodeCase{"|12|7Ax", "x", 12, 0},
        // the number rule: blanks, signs and hexadecimal
        CodeCase{"| 9x", "x", 9, 0}, CodeCase{"|+3x", "x", 3, 0}, CodeCase{"|$Ex", "x", 14, 0},
        CodeCase{"|$ex", "x", 14, 0}, CodeCase{"|$1x", "x", 1, 0},
        // a bar is never shown
        CodeCase{"a|b", "a", 7, 0},
        CodeCase{"|12a||07b", "a7b", 12, 0},  // the first bar swallows "|0"
        // a code cut short by the end of the text
        CodeCase{"x|", "x", 7, 0}, CodeCase{"x|5", "x", 5, 0}, CodeCase{"x|$", "x", 7, 0}));

class ColourWriter : public testing::Test {
  protected:
    void SetUp() override { console::SetupConsole(); }
};

TEST_F(ColourWriter, CodeChangesColourMidText) {
    colour_writer::ColourWrite("a|14b|20c|02d");
    EXPECT_EQ(CellAt(1, 1), (host::Cell{'a', 7, 0, false}));
    EXPECT_EQ(CellAt(1, 2), (host::Cell{'b', 14, 0, false}));
    // Code 20 is background 20 - 16 = 4 and leaves the foreground at 14 from the code before.
    EXPECT_EQ(CellAt(1, 3), (host::Cell{'c', 14, 4, false}));
    // Code 02 in turn changes only the foreground, so background 4 remains.
    EXPECT_EQ(CellAt(1, 4), (host::Cell{'d', 2, 4, false}));
}

TEST_F(ColourWriter, ColoursCarryOverToNextTextAndCentringBlanks) {
    colour_writer::ColourWriteLn("|14|17first");
    colour_writer::ColourWrite("second");
    // Neither the line end nor the start of a new ColourWrite resets the colours.
    EXPECT_EQ(CellAt(2, 1), (host::Cell{'s', 14, 1, false}));
    colour_writer::NewLine();
    // Seven characters with one bar leave 4 visible, so 38 blanks come first and the "a" falls in
    // column 39. The blanks are written before the text's own code is met, so they carry the old
    // colours.
    colour_writer::CentreLine("ab|02cd");
    EXPECT_EQ(CellAt(3, 1), (host::Cell{' ', 14, 1, false}));
    EXPECT_EQ(CellAt(3, 38), (host::Cell{' ', 14, 1, false}));
    EXPECT_EQ(CellAt(3, 39), (host::Cell{'a', 14, 1, false}));
    EXPECT_EQ(CellAt(3, 41), (host::Cell{'c', 2, 1, false}));
}

TEST_F(ColourWriter, LineEndsAndSetColour) {
    console::SetBackground(5);
    colour_writer::SetColour(9);
    colour_writer::ColourWriteLn("one");
    EXPECT_EQ(console::CursorRow(), 2);
    EXPECT_EQ(console::CursorColumn(), 1);
    colour_writer::NewLine();
    colour_writer::ColourWrite("three");
    EXPECT_EQ(Row(1), "one");
    // The cursor was already at the start of row 2, so the extra line end leaves that row empty.
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "three");
    // The colours set before the first line still hold two lines later.
    EXPECT_EQ(CellAt(3, 1), (host::Cell{'t', 9, 5, false}));
}

struct CentreCase {
    std::string text;
    int pad;  // blanks in front of the visible part
    std::string visible;
};

// Found by GoogleTest through the argument's type; shows the text with its codes.
void PrintTo(const CentreCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class CentreLineTest : public testing::TestWithParam<CentreCase> {
  protected:
    void SetUp() override { console::SetupConsole(); }
};

TEST_P(CentreLineTest, PadsTheVisiblePartToTheMiddle) {
    const CentreCase& c = GetParam();
    // The blanks are seen by their background.
    console::SetBackground(1);
    colour_writer::CentreLine(c.text);
    // Only row 1 is read, since CentreLine has moved on by now. With 80 visible characters the
    // text wraps by itself and the line end then moves down once more, yet row 1 is not touched
    // again.
    std::string shown;
    for (int column = 1; column <= c.pad + static_cast<int>(c.visible.size()); ++column) {
        shown += char(console::ScreenCharAt(1, column));
    }
    EXPECT_EQ(shown, std::string(static_cast<size_t>(c.pad), ' ') + c.visible);
    // The cell behind the text still has background 0 from the set-up, so a blank written too far
    // would be noticed. A text that reaches column 80 has no such cell on the row.
    int firstUntouched = c.pad + static_cast<int>(c.visible.size()) + 1;
    if (firstUntouched <= 80) {
        EXPECT_EQ(CellAt(1, firstUntouched).background, 0);
    }
    for (int column = 1; column <= c.pad; ++column) {
        // Stops at the first wrong column rather than reporting up to 40 of them.
        ASSERT_EQ(CellAt(1, column).background, 1) << "column " << column;
    }
}

// Halving rounds down, so an odd length leans right: 3 visible characters give 40 - 1 = 39 blanks.
// The 81 characters behind "|09" give 40 - 40 = 0, and the last of them wraps to row 2, which is
// why 80 are expected here.
INSTANTIATE_TEST_SUITE_P(
    Cases, CentreLineTest,
    testing::Values(CentreCase{"", 40, ""}, CentreCase{"abc", 39, "abc"},
                    CentreCase{"abcd", 38, "abcd"},
                    // each bar hides three characters, valid code or not
                    CentreCase{"|12PostPeak v2.2 Standard", 29, "PostPeak v2.2 Standard"},
                    CentreCase{"|abxy", 39, "xy"}, CentreCase{"|14ab|07cd", 38, "abcd"},
                    CentreCase{std::string(79, 'w'), 1, std::string(79, 'w')},
                    CentreCase{std::string(80, 'w'), 0, std::string(80, 'w')},
                    CentreCase{"|09" + std::string(81, 'w'), 0, std::string(80, 'w')}));

TEST_F(ColourWriter, CentreLineEndsTheLine) {
    colour_writer::CentreLine("abc");
    EXPECT_EQ(console::CursorRow(), 2);
    EXPECT_EQ(console::CursorColumn(), 1);
}

struct IntCase {
    int32_t value;
    std::string text;
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << c.value;
}

class IntToTextTest : public testing::TestWithParam<IntCase> {};

TEST_P(IntToTextTest, DecimalWithoutBlanksOrLeadingZeros) {
    EXPECT_EQ(colour_writer::IntToText(GetParam().value), GetParam().text);
}

// The two limits matter because INT32_MIN has no positive counterpart in 32 bits, so a conversion
// that negated first would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, IntToTextTest,
                         testing::Values(IntCase{0, "0"}, IntCase{7, "7"}, IntCase{-7, "-7"},
                                         IntCase{10, "10"}, IntCase{-10, "-10"},
                                         IntCase{1994, "1994"}, IntCase{INT32_MAX, "2147483647"},
                                         IntCase{INT32_MIN, "-2147483648"}));

}  // namespace
