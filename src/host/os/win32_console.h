// The Windows console as the screen's renderer and the control handler share it
// (terminal_drawing_win32.cpp, terminal_control_win32.cpp): its modes, as found and as the run sets
// them, and what a console control event does.
#pragma once

#include <cstdint>

namespace host::win32 {

// The console's modes while the screen is drawn, from those found: the output with virtual
// terminal processing (ANSI sequences) and without the console's own line end after the last
// column; the input without echo of typed keys, and with Ctrl-C still an event rather than a key.
uint32_t DrawingOutputMode(uint32_t found);
uint32_t QuietInputMode(uint32_t found);

// Takes the console's output for drawing: its mode found is kept (once) and DrawingOutputMode set.
// True when the console took it, that is, understands ANSI sequences; false leaves the mode as it
// was, and the screen is drawn with the console API (DrawConsoleFrame).
bool TakeConsoleOutput();
// Puts the output's and the input's modes back as found, with typed keys not read yet discarded;
// the screen's attributes too (the console API's, for the next text written). Nothing when they
// were not changed. Safe from the control handler's thread.
void RestoreConsole();

// What the console's control handler does for the event: Ctrl-C or Ctrl-Break requests a keyboard
// break and cancels the file call that the program waits in, if any; the console closing, a
// logoff or a shutdown hands the console back, removes the bulletin's temporary file and, when
// called other than from the handler (for the fault switch), ends the process as Windows then
// does. Returns whether the event was dealt with (the handler's TRUE).
bool ActOnConsoleEvent(unsigned long event);
// An event object that is set while a keyboard break waits, for a pause to end on.
void* BreakEvent();
// Around a file call that may wait long (an open, a read, a write, a flush), on the program's
// thread: while it is in one, a keyboard break cancels it.
void BeginCancellableCall();
void EndCancellableCall();
struct CancellableCall {
    CancellableCall() { BeginCancellableCall(); }
    ~CancellableCall() { EndCancellableCall(); }
    CancellableCall(const CancellableCall&) = delete;
    CancellableCall& operator=(const CancellableCall&) = delete;
};

}  // namespace host::win32
