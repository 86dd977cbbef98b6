// What every host's file (file_io_posix.cpp, file_io_win32.cpp) shares in front of its own calls,
// so that each implements the calls of file_io.h under their names there and nothing is declared
// twice: a call that stands for a file operation of the run first asks the fault switch
// (fault_seam.h) under the operation named beside it in file_io.h, with the helpers below where
// the operation depends on the arguments or the call does more; the rest of the front, the same
// for every host, is file_io.cpp.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/os/fault_seam.h"
#include "host/os/file_io.h"
#include "host/os/terminal_control.h"  // BreakRequested

namespace host::file_io {

inline FileOp OpenOrCreate(OpenMode mode) {
    return mode == OpenMode::CreateAppend ? FileOp::Create : FileOp::Open;
}

inline FileOp WriteOp(WriteKind kind) {
    return kind == WriteKind::Flush ? FileOp::Flush : FileOp::Write;
}

// Before a read: nothing got yet, the switch asked, and no read while a keyboard break waits.
inline int BeforeRead(Handle handle, size_t& got) {
    got = 0;
    if (int injected = InjectedFault(FileOp::Read, handle)) return injected;
    return BreakRequested() ? EINTR : 0;
}

// Before a write: the switch asked. A write that is to end short has size cut to its first half,
// and endsShort set, for the write to fail with ENOSPC once that much is written.
inline int BeforeWrite(Handle handle, WriteKind kind, size_t& size, bool& endsShort) {
    int injected = InjectedFault(WriteOp(kind), handle);
    endsShort = injected == kShortWrite;
    if (!endsShort) return injected;
    size /= 2;
    return 0;
}

namespace native {

// LinkIn without the switch, for LinkUniqueIn's attempts (file_io.cpp), which ask it once.
int LinkIn(Handle file, Handle directory, const std::string& name);

// The names of a listing (ReadListing's NUL-separated text) added to names one by one.
void AppendNames(const std::string& text, std::vector<std::string>& names);
// About how many bytes of names ReadListing gives at once.
constexpr size_t kListingPart = size_t{32} * 1024;
// How many names a unique name's search tries before it gives up with EEXIST.
constexpr int kUniqueAttempts = 100;
// Six letters and digits for a unique name, as mkstemp takes them (file_io.cpp): a sequence that
// differs from call to call, and from process to process through the host's seed.
std::string UniqueEnding();
// The seed: the process and the moment, as the host tells them; never 0.
uint64_t UniqueSeed();

}  // namespace native

}  // namespace host::file_io
