// Host failures (errno values) as the program's run-time error codes, by their meaning.
#pragma once

namespace host {

int OpenErrorCode(int error);    // opening or creating a file
int ReadErrorCode(int error);    // reading, measuring or positioning
int WriteErrorCode(int error);   // writing, flushing or closing after writes
int RenameErrorCode(int error);  // putting a finished file in place

}  // namespace host
