// Showing the console's screen on the host: ANSI sequences on a terminal of any size, or the final
// screen as plain text when output goes to a file or pipe (as under cron), both in the glyphs of
// the terminal's character set. The same for every host (terminal.cpp), over the host's drawing
// half (os/terminal_drawing.h); the keyboard break is the host's (os/terminal_control.h).
#pragma once

#include <string_view>

#include "host/screen/screen_cells.h"

namespace host {

enum class Renderer { Terminal, Plain };

// Chooses the renderer once: the terminal one when standard output is a terminal and TERM is set
// and not "dumb"; chooses the glyphs from the locale and takes over the signals
// (terminal_control.h).
void StartScreen();
Renderer ScreenRenderer();

// Terminal renderer: draws what changed since the last call and puts the cursor in place; all of
// it after a resize or a stop. Plain renderer: nothing. Returns 0 or the run-time error code of a
// failed write.
int ShowScreen(const ScreenCells& cells, ScreenCursor cursor);
void RingBell();

// The end of the run's screen. Terminal: last redraw, attributes reset, the cursor at the start
// of the line below the lowest row in use, the terminal's settings as found and typed keys
// discarded. Plain: the screen as lines of text. Returns 0 or the code of a failed write.
int FinishScreen(const ScreenCells& cells, ScreenCursor cursor);

// One line on standard error (plain mode's word to cron that the run ended badly); in terminal
// mode, after FinishScreen, it lands below the screen.
void WriteErrorLine(std::string_view line);

// Waits, ending early when a keyboard break arrives; a resize or a return from a stop meanwhile
// redraws the screen last shown.
void SleepMilliseconds(int milliseconds);

}  // namespace host
