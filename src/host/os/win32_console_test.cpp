// The Windows console's modes set while the screen is drawn, and what they keep of those found.
#include "host/os/win32_console.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(Win32Console, ModesWhileDrawingKeepTheRestOfThoseFound) {
    // As a console opens: cooked input with echo, quick edit on; output processed, wrapping.
    const DWORD input = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                        ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;
    const DWORD output = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
    EXPECT_EQ(host::win32::QuietInputMode(input), input & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    // Ctrl-C must stay an event, or no break would come: a console that had it off gets it.
    EXPECT_EQ(host::win32::QuietInputMode(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT),
              static_cast<uint32_t>(ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT));
    EXPECT_EQ(host::win32::DrawingOutputMode(output), output | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    EXPECT_EQ(host::win32::DrawingOutputMode(0),
              static_cast<uint32_t>(ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
}

}  // namespace
