// Windows error codes (GetLastError) as the errno values that the file layer's calls promise
// (file_io.h), so that host_errors.cpp gives them the run-time error codes of the POSIX host.
#pragma once

namespace host::win32 {

int ErrnoOf(unsigned long error);
// ErrnoOf(GetLastError()).
int LastErrno();

}  // namespace host::win32
