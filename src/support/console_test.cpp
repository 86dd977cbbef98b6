/*
 * Drives the console through its public calls and reads back cells, rows and the cursor. The tests
 * go from set-up and window choice over cursor moves, wrapping and scrolling to control bytes,
 * colours and the keyboard break. The fixture sets the console up before each test because window,
 * cursor and colours are shared by the whole process. Rows and cells are given in screen
 * coordinates, cursor positions relative to the window.
 */
#include "support/console.h"
#include "support/test_helpers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/posix_only.h"
#include "support/run_end.h"

namespace {

using test_helpers::CellAt;
using test_helpers::Row;

// A refused move is silent, so a position outside the window would write at the old cursor.
void Put(int column, int row, const std::string& text) {
    console::MoveCursor(column, row);
    console::WriteText(text);
}

struct Cursor {
    int column;
    int row;
    // Gives EXPECT_EQ its comparison; PrintTo below gives it the text for a failure.
    bool operator==(const Cursor&) const = default;
};

Cursor CursorNow() {
    return {console::CursorColumn(), console::CursorRow()};
}

void PrintTo(const Cursor& c, std::ostream* os) {
    *os << "(" << c.column << "," << c.row << ")";
}

bool SameWindow(const console::Window& a, const console::Window& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class Console : public testing::Test {
  protected:
    void SetUp() override { console::SetupConsole(); }
};

TEST_F(Console, SetupResetsScreenWindowCursorAndColours) {
    // Moves each piece of state off its default, so that a value SetupConsole forgot would show.
    // 28 also turns blinking on.
    console::SetTextColour(28);
    console::SetBackground(4);
    console::WriteText("dirty");
    console::SetWindow(5, 5, 10, 10);
    console::MoveCursor(3, 3);

    console::SetupConsole();
    EXPECT_TRUE(SameWindow(console::CurrentWindow(), console::Window{1, 1, 80, 25}));
    EXPECT_EQ(CursorNow(), (Cursor{1, 1}));
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
    // The current colours have no getter, so they are seen on a character written with them.
    console::WriteText("x");
    EXPECT_EQ(CellAt(1, 1), (host::Cell{'x', 7, 0, false}));
}

struct WindowCase {
    int left, top, right, bottom;
    bool taken;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << "(" << c.left << "," << c.top << "," << c.right << "," << c.bottom << ")";
}

// Takes the set-up from Console and adds only the parameter, which lets the fixture serve plain
// and parameterised tests.
class SetWindowTest : public Console, public testing::WithParamInterface<WindowCase> {};

TEST_P(SetWindowTest, TakesOnlyAWindowOnTheScreen) {
    const WindowCase& c = GetParam();
    // Starts from a window and a cursor that differ from the defaults, so that a refused call can
    // be told from one that resets.
    console::SetWindow(2, 3, 70, 20);
    console::MoveCursor(4, 5);
    console::SetWindow(c.left, c.top, c.right, c.bottom);
    if (c.taken) {
        EXPECT_TRUE(SameWindow(console::CurrentWindow(),
                               console::Window{c.left, c.top, c.right, c.bottom}));
        EXPECT_EQ(CursorNow(), (Cursor{1, 1}));
        // A one-column window scrolls its character away at once.
        if (c.right > c.left) {
            console::WriteText("w");
            EXPECT_EQ(console::ScreenCharAt(c.top, c.left), 'w');
        }
    } else {
        EXPECT_TRUE(SameWindow(console::CurrentWindow(), console::Window{2, 3, 70, 20}));
        // A refused window must not send the cursor home either.
        EXPECT_EQ(CursorNow(), (Cursor{4, 5}));
    }
}

// The refused cases each break a limit: an edge before 1 or past 80 or 25, or a left or top behind
// its opposite edge. The accepted ones include windows that touch the last column and row.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetWindowTest,
    testing::Values(WindowCase{1, 9, 80, 25, true}, WindowCase{1, 1, 80, 25, true},
                    WindowCase{5, 7, 5, 7, true},  // a single cell
                    WindowCase{3, 7, 60, 7, true}, WindowCase{80, 25, 80, 25, true},
                    WindowCase{0, 1, 80, 25, false}, WindowCase{1, 0, 80, 25, false},
                    WindowCase{1, 1, 81, 25, false}, WindowCase{1, 1, 80, 26, false},
                    WindowCase{10, 1, 9, 25, false}, WindowCase{1, 10, 80, 9, false},
                    WindowCase{-1, -1, 80, 25, false}));

TEST_F(Console, MoveCursorIsWindowRelativeAndStaysInside) {
    console::SetWindow(11, 5, 20, 8);  // 10 columns, 4 rows
    Put(3, 2, "a");
    // Window column 3 is screen column 11 + 3 - 1 = 13, and window row 2 is screen row 5 + 2 - 1 =
    // 6.
    EXPECT_EQ(console::ScreenCharAt(6, 13), 'a');

    console::MoveCursor(10, 4);
    EXPECT_EQ(CursorNow(), (Cursor{10, 4}));
    // Each of the four lies just one step over a different edge, and the cursor must stay where
    // the last good move put it.
    for (Cursor outside : {Cursor{0, 1}, Cursor{1, 0}, Cursor{11, 1}, Cursor{1, 5}}) {
        console::MoveCursor(outside.column, outside.row);
        EXPECT_EQ(CursorNow(), (Cursor{10, 4}));
    }
}

TEST_F(Console, WrapsAtTheWindowsRightEdge) {
    console::SetWindow(11, 5, 20, 8);
    console::WriteText("0123456789");
    EXPECT_EQ(CursorNow(), (Cursor{1, 2}));  // the last column filled moves the cursor on
    console::WriteText("ab");
    EXPECT_EQ(Row(5), std::string(10, ' ') + "0123456789");
    EXPECT_EQ(Row(6), std::string(10, ' ') + "ab");
    EXPECT_EQ(CursorNow(), (Cursor{3, 2}));
    // Column 21 is the first one right of the window and must stay blank.
    EXPECT_EQ(console::ScreenCharAt(5, 21), ' ');
}

TEST_F(Console, ScrollsOnlyTheWindow) {
    Put(11, 4, "C");  // above the window
    Put(11, 9, "D");  // below it
    Put(10, 5, "A");  // left of it
    Put(21, 8, "B");  // right of it
    console::SetWindow(11, 5, 20, 8);
    // Four rows fill the window without scrolling, since the last text has no line end; the next
    // line feed is the one that scrolls.
    console::WriteText("1\r\n2\r\n3\r\n4");
    console::SetBackground(3);
    console::WriteText("\r\n5");

    EXPECT_EQ(Row(4), std::string(10, ' ') + "C");
    // "A" stands in column 10, outside the window, and stays, while "2" has moved up beside it
    // from row 6.
    EXPECT_EQ(Row(5), std::string(9, ' ') + "A2");
    EXPECT_EQ(Row(6), std::string(10, ' ') + "3");
    EXPECT_EQ(Row(7), std::string(10, ' ') + "4");
    // "5" in column 11 and 9 blanks fill the window's row; "B" in column 21 has not moved.
    EXPECT_EQ(Row(8), std::string(10, ' ') + "5         B");
    EXPECT_EQ(Row(9), std::string(10, ' ') + "D");
    EXPECT_EQ(CursorNow(), (Cursor{2, 4}));
    // The row scrolled in is blank in the colours of the moment.
    EXPECT_EQ(CellAt(8, 20).background, 3);
    // The row that moved up keeps the background it was written with.
    EXPECT_EQ(CellAt(7, 20).background, 0);
}

TEST_F(Console, WrapOnTheLastRowScrolls) {
    console::SetWindow(1, 24, 80, 25);
    // The 80 a's fill row 24 and the cursor wraps to row 25. The last b fills that row and scrolls
    // the window, which pushes the a's out and leaves row 25 free for the "c".
    console::WriteText(std::string(80, 'a') + std::string(80, 'b') + "c");
    EXPECT_EQ(Row(24), std::string(80, 'b'));
    EXPECT_EQ(Row(25), "c");
    EXPECT_EQ(CursorNow(), (Cursor{2, 2}));
    // The a's are lost and do not spill into the row above the window.
    EXPECT_EQ(Row(23), "");
}

TEST_F(Console, WholeScreenScrollsAtItsLastCell) {
    console::WriteText("top");
    console::MoveCursor(80, 25);
    // Filling the last cell scrolls at once, so the "z" ends up on row 24 and "top" is gone.
    console::WriteText("z");
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(24), std::string(79, ' ') + "z");
    EXPECT_EQ(CursorNow(), (Cursor{1, 25}));
}

struct ControlCase {
    std::string text;
    std::string row1;
    std::string row2;
    Cursor cursor;
};

void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class ControlBytes : public Console, public testing::WithParamInterface<ControlCase> {};

TEST_P(ControlBytes, MoveTheCursorInsteadOfShowing) {
    const ControlCase& c = GetParam();
    console::WriteText(c.text);
    EXPECT_EQ(Row(1), c.row1);
    EXPECT_EQ(Row(2), c.row2);
    EXPECT_EQ(CursorNow(), c.cursor);
}

// The bell case is split into two literals because "b" is a hexadecimal digit and would otherwise
// be read as part of the \x07 escape. The last case holds bytes that have no control meaning here:
// they are shown as characters and take a cell each.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlBytes,
    testing::Values(ControlCase{"abc\rX", "Xbc", "", {2, 1}},
                    ControlCase{"ab\ncd", "ab", "  cd", {5, 2}},  // LF keeps the column
                    ControlCase{"ab\r\ncd", "ab", "cd", {3, 2}},
                    ControlCase{"abc\b\bX", "aXc", "", {3, 1}},  // backspace does not erase
                    ControlCase{"\b\bX", "X", "", {2, 1}},       // nor go past column 1
                    ControlCase{"a\x07"
                                "b",
                                "ab",
                                "",
                                {3, 1}},  // the bell takes no cell
                    ControlCase{"\x01\x1a\x1b\xdb", "\x01\x1a\x1b\xdb", "", {5, 1}}));

TEST_F(Console, ClearWindowBlanksInCurrentColours) {
    // Each row of 80 fills its line, so a cell cleared outside the window would leave a gap in the
    // marks.
    Put(1, 1, std::string(80, '#'));
    Put(1, 2, std::string(80, '#'));
    Put(1, 3, std::string(80, '#'));
    console::SetWindow(3, 2, 6, 2);
    console::SetBackground(1);
    console::WriteText("xy");
    console::ClearWindow();

    EXPECT_EQ(Row(1), std::string(80, '#'));
    // Columns 3 to 6 are blanked, which leaves 2 marks on the left and 80 - 6 = 74 on the right.
    EXPECT_EQ(Row(2), "##    " + std::string(74, '#'));
    EXPECT_EQ(Row(3), std::string(80, '#'));
    EXPECT_EQ(CellAt(2, 3), (host::Cell{' ', 7, 1, false}));
    EXPECT_EQ(CellAt(2, 6), (host::Cell{' ', 7, 1, false}));
    // The cell just behind the window keeps its old background.
    EXPECT_EQ(CellAt(2, 7).background, 0);
    // The cursor goes home too, from column 3 where "xy" had left it.
    EXPECT_EQ(CursorNow(), (Cursor{1, 1}));
}

struct ColourCase {
    int colour;
    int foreground;
    bool blink;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.colour;
}

class TextColour : public Console, public testing::WithParamInterface<ColourCase> {};

// The background is set first and to a value other than 0, so that a text colour call that touched
// it would be caught.
TEST_P(TextColour, SetsForegroundAndBlinkKeepsBackground) {
    console::SetBackground(2);
    console::SetTextColour(GetParam().colour);
    console::WriteText("x");
    EXPECT_EQ(CellAt(1, 1),
              (host::Cell{'x', static_cast<uint8_t>(GetParam().foreground), 2, GetParam().blink}));
}

// 16 is the lowest blinking value and stands for colour 0; 28 is 16 + 12, colour 12 blinking.
INSTANTIATE_TEST_SUITE_P(Cases, TextColour,
                         testing::Values(ColourCase{0, 0, false}, ColourCase{7, 7, false},
                                         ColourCase{15, 15, false}, ColourCase{16, 0, true},
                                         ColourCase{28, 12, true}, ColourCase{31, 15, true}));

TEST_F(Console, BackgroundKeepsForegroundAndBlink) {
    console::SetTextColour(28);
    // Only the low three bits count: 9 gives 1 and 15 gives 7. The closing 0 leaves a plain
    // background for the check after the loop.
    for (auto [colour, background] : {std::pair{3, 3}, {7, 7}, {9, 1}, {15, 7}, {0, 0}}) {
        console::SetBackground(colour);
        console::WriteText("x");
        // The "x" just written is one column left of the cursor.
        EXPECT_EQ(CellAt(1, console::CursorColumn() - 1),
                  (host::Cell{'x', 12, static_cast<uint8_t>(background), true}))
            << "background " << colour;
    }
    // A later foreground without blink clears the blink only.
    console::SetTextColour(9);
    console::WriteText("y");
    // Five turns of the loop filled columns 1 to 5, so the "y" is in column 6.
    EXPECT_EQ(CellAt(1, 6), (host::Cell{'y', 9, 0, false}));
}

TEST_F(Console, ScreenCharAtReadsTheWholeScreen) {
    console::WriteText("q");
    console::SetWindow(40, 10, 50, 12);
    EXPECT_EQ(console::ScreenCharAt(1, 1), 'q');  // outside the window
    EXPECT_EQ(console::ScreenCharAt(25, 80), ' ');
    // One position past each side of the screen; 0 sets them apart from an empty cell, which reads
    // as a blank.
    for (auto [row, column] : {std::pair{0, 1}, {1, 0}, {26, 1}, {1, 81}}) {
        EXPECT_EQ(console::ScreenCharAt(row, column), 0) << row << "," << column;
    }
}

TEST_F(Console, KeyboardBreakShowsCaretAndStops) {
    POSTPEAK_SKIP_ON_WINDOWS("a SIGINT raised in the process; Windows breaks by console event");
    console::WriteText("ab");
    // The signal only leaves a request behind; the next WriteText finds it.
    std::raise(SIGINT);
    try {
        console::WriteText("never");
        FAIL() << "the run went on after the break";
    } catch (const RunStop& stop) {
        // StopRun reaches the test as a RunStop exception, so the state of the screen can still be
        // read afterwards.
        EXPECT_EQ(stop.exitCode, 255);
    }
    // The break is acted on before the first character, so nothing of "never" appears.
    EXPECT_EQ(Row(1), "ab^C");
    EXPECT_EQ(CursorNow(), (Cursor{1, 2}));
    // Acted on once: the next write goes through.
    console::WriteText("ok");
    EXPECT_EQ(Row(2), "ok");
}

}  // namespace
