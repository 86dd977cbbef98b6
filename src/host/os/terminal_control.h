// The terminal's settings and the signals of a full-screen run, kept the way job control expects:
// typed keys are not echoed while the screen is drawn, the settings found are put back at every
// end (stopped, killed, hung up or finished), and nothing touches them from the background, so a
// run started with & never stops for it. The renderer (screen/terminal.h) asks here what the
// signals requested.
#pragma once

#include <string_view>

namespace host {

// SIGPIPE ignored (a closed pipe is a failed write), SIGINT a keyboard break, SIGTERM, SIGHUP and
// SIGQUIT end the run at once without leaving the bulletin's temporary file or the terminal
// changed. For the terminal renderer also SIGTSTP (hand the terminal back, then stop), SIGCONT
// (take it again, redraw) and SIGWINCH (redraw at the new size). A signal ignored when the run
// began stays ignored, as nohup and shells without job control leave it.
void TakeSignals(bool terminalRenderer);

// Echo of typed keys and of control characters off, once the run is in the terminal's foreground
// group; the settings found are kept the first time. Done already, or in the background: nothing.
void QuietTerminalInput();
// The settings as found, and typed keys not read yet discarded, so that they never reach the
// shell. Nothing when QuietTerminalInput changed nothing.
void RestoreTerminalInput();

// What a stopping or ending signal writes to hand the screen back (attributes reset, the cursor
// below the screen); empty once the renderer has handed it back itself.
void SetLeavingBytes(std::string_view bytes);
// Around every write of a frame, so that a signal arriving in the middle of a sequence first
// cancels it.
void NoteFrameWrite(bool writing);

// Requests of the signals since they were last taken.
bool TakeResizeRequest();    // SIGWINCH: the terminal has a new size
bool TakeContinueRequest();  // SIGCONT: the run was stopped, the terminal holds the shell's lines
bool TakeRepaintRequest();   // SIGINT: the terminal discarded output not yet shown
bool RedrawRequested();      // any of the first two, not taken

// A keyboard break (SIGINT, Ctrl-C, Ctrl-Break) only sets a flag; the console acts on it at its
// next write, and a file call fails with EINTR while it waits (file_io.h).
bool BreakRequested();
void ClearBreakRequest();

}  // namespace host
