// The bulletin's temporary file while it has a name on disk, so that a run ended by a signal
// leaves nothing behind: the text file layer notes and clears it, a terminating signal's handler
// removes it.
#pragma once

#include <string>

namespace host {

// Remembers path as the named temporary file being written, in place of any earlier one.
void NoteUnfinishedOutput(const std::string& path);
// The temporary is gone (put in place, or removed).
void ClearUnfinishedOutput();
// Removes the file noted, if any, and forgets it. Async-signal-safe.
void RemoveUnfinishedOutputNow();

// The host's removal of a file, for the above (unfinished_output_posix.cpp, _win32.cpp): it takes
// no memory and no lock, so that a signal handler may call it. The path is one that
// RemovablePath gave, which does what needs memory beforehand.
void RemoveFileNow(const char* path);
std::string RemovablePath(const std::string& path);

}  // namespace host
