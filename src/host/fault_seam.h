// The one seam through which tests make a host file operation fail on purpose. Only a build with
// POSTPEAK_FAULT_INJECTION has it; the shipped program compiles every check away.
#pragma once

#include <string>

namespace host {

enum class FileOp { Open, Create, Read, Size, Seek, Write, Flush, Close, Rename };

#ifdef POSTPEAK_FAULT_INJECTION
// The errno value this call of the operation is to fail with, or 0. The operation is on the file
// at a host path (opening, creating, renaming) or on an open descriptor (all else).
int InjectedFault(FileOp op, const std::string& path);
int InjectedFault(FileOp op, int fd);
// How long a pause of the given length really lasts, so that tests need not wait out the error
// report.
int PauseMilliseconds(int requested);
#else
inline int InjectedFault(FileOp, const std::string&) {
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
