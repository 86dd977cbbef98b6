// The one seam through which tests make a host file operation fail on purpose. Only a build with
// POSTPEAK_FAULT_INJECTION has it; the shipped program compiles every check away. The file system
// calls (file_io.h) are the only ones that it fails; the error report's pause
// (screen/terminal.cpp) asks it only how long to wait.
#pragma once

#include <string>

namespace host {

// What a failure means to the run, rather than which system call failed: a flush, for one, is the
// write that empties a buffer and the sync after it. List is the reading of a directory's names;
// Permissions the giving of mode and owner to a file made to replace another; Lock the taking of a
// file's lock.
enum class FileOp {
    Open,
    Create,
    Read,
    Size,
    Seek,
    Write,
    Flush,
    Close,
    Rename,
    List,
    Permissions,
    Lock,
};

// What InjectedFault gives for a write that is to write half of its bytes and then fail with
// ENOSPC; never an errno.
constexpr int kShortWrite = -2;

#ifdef POSTPEAK_FAULT_INJECTION
// The errno value this call of the operation is to fail with, or 0. The operation is on the file
// at a host path (opening, creating, renaming, listing), on a name in an open directory (a
// directory of -1 is the working directory), or on an open descriptor (all else). A fault may name
// a signal instead, which is raised at the call; when the process lives on, the call fails with
// EINTR, as one that the signal interrupted.
int InjectedFault(FileOp op, const std::string& path);
int InjectedFault(FileOp op, int directory, const std::string& name);
int InjectedFault(FileOp op, int fd);
// How long a pause of the given length really lasts, so that tests need not wait out the error
// report.
int PauseMilliseconds(int requested);
// Reads the settings from the environment again and counts every operation from 1 anew, for
// tests of the seam within one process.
void ReloadFaultPlan();
#else
inline int InjectedFault(FileOp, const std::string&) {
    return 0;
}
inline int InjectedFault(FileOp, int, const std::string&) {
    return 0;
}
inline int InjectedFault(FileOp, int) {
    return 0;
}
inline int PauseMilliseconds(int requested) {
    return requested;
}
#endif

}  // namespace host
