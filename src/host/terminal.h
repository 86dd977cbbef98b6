// Showing the console's screen on the host: ANSI sequences on a real terminal, or the final screen
// as plain text when output goes to a file or pipe (as under cron). Also the keyboard break.
#pragma once

#include <string>
#include <string_view>

#include "host/screen_cells.h"

namespace host {

enum class Renderer { Terminal, Plain };

// Chooses the renderer once, from standard output and TERM, and takes over SIGINT and SIGPIPE.
void StartScreen();
Renderer ScreenRenderer();

// SIGINT only sets a flag; the console acts on it at its next write.
bool BreakRequested();
void ClearBreakRequest();

// Terminal renderer: draws what changed since the last call and puts the cursor in place.
// Plain renderer: nothing. Returns 0 or the run-time error code of a failed write.
int ShowScreen(const ScreenCells& cells, ScreenCursor cursor);
void RingBell();

// The end of the run's screen. Terminal: last redraw, attributes reset, cursor left at the console
// cursor, echo of control characters restored. Plain: the screen as lines of UTF-8 text.
// Returns 0 or the code of a failed write.
int FinishScreen(const ScreenCells& cells, ScreenCursor cursor);

// Plain form of the screen: rows without trailing blanks, each ended by "\n", trailing empty rows
// left out.
std::string PlainScreenText(const ScreenCells& cells);

// One line on standard error (plain mode's word to cron that the run ended badly).
void WriteErrorLine(std::string_view line);

// Waits, ending early when a keyboard break arrives.
void SleepMilliseconds(int milliseconds);

}  // namespace host
