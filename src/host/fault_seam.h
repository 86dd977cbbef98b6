// The one seam through which tests make a host file operation fail on purpose. Only a build with
// POSTPEAK_FAULT_INJECTION has it; the shipped program compiles every check away.
#pragma once

namespace host {

enum class FileOp { Open, Create, Read, Size, Seek, Write, Flush, Close, Rename };

#ifdef POSTPEAK_FAULT_INJECTION
// The errno value this call of the operation is to fail with, or 0.
int InjectedFault(FileOp op);
#else
inline int InjectedFault(FileOp) {
    return 0;
}
#endif

}  // namespace host
