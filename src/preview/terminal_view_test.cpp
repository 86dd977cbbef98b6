#include "preview/terminal_view.h"

#include <gtest/gtest.h>

#include <string>

#include "preview/caller_screen.h"

namespace {

// Every row across all 80 columns on black, so that no cell shows the terminal's own background;
// the colours reset before each line feed and taken up again after it.
TEST(TerminalView, EveryRowOnBlackAcrossTheScreen) {
    // (Byte 3 is the colour code, 19 the name code.)
    std::string shown =
        terminal_view::TerminalView(caller_screen::ScreenOf("\0037x\0034y\r\n\r\n\023B"));
    EXPECT_EQ(shown, "\x1b[0;97;40mx\x1b[0;94;40my\x1b[0;37;40m" + std::string(78, ' ') +
                         "\x1b[0m\n" + "\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[0m\n" +
                         "\x1b[0;94;40;7m^SB\x1b[0;37;40m" + std::string(77, ' ') + "\x1b[0m\n");
}

TEST(TerminalView, DarkColoursInAnsiOrder) {
    // The screen's cyan (3) is ANSI's 36: the two number their colours differently.
    std::string shown = terminal_view::TerminalView(caller_screen::ScreenOf("\0038c\0039g"));
    EXPECT_EQ(shown.substr(0, 22), "\x1b[0;36;40mc\x1b[0;32;40mg");
}

}  // namespace
