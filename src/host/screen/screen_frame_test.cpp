#include "host/screen/screen_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using host::Cell;
using host::ScreenCells;
using host::ScreenCursor;
using host::TerminalSize;
using host::Viewport;

ScreenCells BlankScreen() {
    ScreenCells cells;
    for (host::ScreenRow& row : cells) row.fill(Cell{});
    return cells;
}

struct FollowCase {
    TerminalSize size;
    int previousTop;
    int row;
    Viewport expected;
};

TEST(ScreenFrame, ViewportFollowsTheCursorAsLittleAsItMust) {
    const FollowCase cases[] = {
        {{80, 25}, 1, 25, {1, 25, 80}},
        {{120, 40}, 1, 25, {1, 25, 80}},  // larger: the whole screen, at the top left
        {{80, 24}, 1, 24, {1, 24, 80}},
        {{80, 24}, 1, 25, {2, 24, 80}},  // the cursor on row 25: rows 2-25
        {{80, 24}, 2, 10, {2, 24, 80}},  // back up within sight: stays
        {{80, 24}, 2, 1, {1, 24, 80}},
        {{60, 20}, 1, 25, {6, 20, 60}},  // clipped on the right too
        {{60, 20}, 6, 3, {3, 20, 60}},
        {{80, 24}, 9, 25, {2, 24, 80}},  // a top from a smaller size is brought back in range
        {{80, 1}, 1, 17, {17, 1, 80}},
    };
    for (const FollowCase& c : cases) {
        Viewport view = host::FollowRow(Viewport{c.previousTop, 25, 80}, c.size, c.row);
        EXPECT_EQ(std::make_tuple(view.top, view.rows, view.columns),
                  std::make_tuple(c.expected.top, c.expected.rows, c.expected.columns))
            << c.size.columns << "x" << c.size.rows << ", top " << c.previousTop << ", row "
            << c.row;
    }
}

TEST(ScreenFrame, LeavesTheCursorBelowTheLowestRowInUse) {
    ScreenCells cells = BlankScreen();
    EXPECT_EQ(host::LowestUsedRow(cells, ScreenCursor{1, 1}), 1);
    cells[11][40].character = 'x';
    EXPECT_EQ(host::LowestUsedRow(cells, ScreenCursor{1, 3}), 12);
    EXPECT_EQ(host::LowestUsedRow(cells, ScreenCursor{5, 20}), 20);  // the cursor, when lower
    cells[17][0].background = 1;                                     // a blank with a colour shows
    EXPECT_EQ(host::LowestUsedRow(cells, ScreenCursor{1, 3}), 18);

    // On the terminal's last row the line end scrolls it, so the shell still gets a line of its
    // own; the rows below are blanked in the terminal's colours.
    EXPECT_EQ(host::LeavingSequence(Viewport{1, 25, 80}, 20, true), "\x1b[0m\x1b[20;1H\n\x1b[J");
    EXPECT_EQ(host::LeavingSequence(Viewport{1, 25, 80}, 25, true), "\x1b[0m\x1b[25;1H\n\x1b[J");
    EXPECT_EQ(host::LeavingSequence(Viewport{2, 24, 80}, 25, false), "\x1b[24;1H\n\x1b[J");
    EXPECT_EQ(host::LeavingSequence(Viewport{6, 20, 60}, 12, false), "\x1b[7;1H\n\x1b[J");
}

TEST(ScreenFrame, DrawsTheViewportFirstAndThenOnlyWhatChanged) {
    ScreenCells cells = BlankScreen();
    cells[1][0].character = 'A';  // screen row 2, the viewport's first row
    cells[1][59].character = 'B';
    cells[1][60].character = 'C';  // beyond a 60-column terminal
    host::ShownCells shown;
    std::string first;
    host::AppendFrame(first, cells, ScreenCursor{3, 25}, Viewport{2, 24, 60}, shown, false);
    // Every cell of the viewport once, and nothing of column 61 on.
    EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 24 * 60 - 2);
    EXPECT_EQ(first.rfind("\x1b[1;1HA", 0), 0u) << first.substr(0, 20);
    EXPECT_NE(first.find('B'), std::string::npos);
    EXPECT_EQ(first.find('C'), std::string::npos);
    EXPECT_EQ(first.substr(first.size() - 7), "\x1b[24;3H");  // screen row 25 is terminal row 24

    cells[9][6] = Cell{'x', 14, 1, true};
    cells[1][60].character = 'D';  // out of sight: not sent
    std::string second;
    host::AppendFrame(second, cells, ScreenCursor{8, 10}, Viewport{2, 24, 60}, shown, true);
    EXPECT_EQ(second, "\x1b[9;7H\x1b[0;93;44;5mx\x1b[9;8H");

    std::string unchanged;
    host::AppendFrame(unchanged, cells, ScreenCursor{8, 10}, Viewport{2, 24, 60}, shown, true);
    EXPECT_EQ(unchanged, "\x1b[9;8H");
    shown.known = false;  // after a resize or a stop: all of it again
    std::string again;
    host::AppendFrame(again, cells, ScreenCursor{8, 10}, Viewport{2, 24, 60}, shown, true);
    EXPECT_EQ(std::count(again.begin(), again.end(), ' '), 24 * 60 - 3);
}

TEST(ScreenFrame, ScrollsEarlierOutputIntoTheScrollbackInsteadOfErasingIt) {
    std::string off = host::ScrollOffSequence(TerminalSize{80, 24}, true);
    EXPECT_EQ(off, "\x1b[0m\x1b[24;1H" + std::string(24, '\n') + "\x1b[H");
    EXPECT_EQ(off.find("\x1b[2J"), std::string::npos);
}

}  // namespace
