// The host's own half of the file system calls of file_io.h: each call as the host makes it, with
// nothing asked of the fault switch. file_io.cpp puts the switch in front of them, the same for
// every host, so that a host's file (file_io_posix.cpp, file_io_win32.cpp) implements only these
// and, under their names in file_io.h, the calls that the switch never fails (LetGo, the probes,
// the clean-up, RunningUser, WorkingDirectory). The front has already cleared what a call gives
// back (got, names) and turned a read away while a keyboard break waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/file_io.h"

namespace host::file_io::native {

int Open(const std::string& path, OpenMode mode, Handle& handle);
int OpenSearchDirectory(const std::string& path, Handle& handle);
int OpenForReadingIn(Handle directory, const std::string& name, Handle& handle);
int OpenDirectory(Handle base, const std::string& path, Handle& handle);
int ReopenDirectory(Handle step, Handle& handle);
int OpenIn(Handle directory, const std::string& name, OpenMode mode, Handle& handle);
int CreateUnnamed(Handle directory, uint32_t permissions, Handle& handle);
int CreateUniqueIn(Handle directory, const std::string& prefix, uint32_t permissions,
                   Handle& handle, std::string& name);
int LinkIn(Handle file, Handle directory, const std::string& name);
int RenameIn(Handle directory, const std::string& from, const std::string& to);
int SetPermissions(Handle handle, uint32_t permissions);
int SetOwner(Handle handle, uint32_t owner, uint32_t group);
int Lock(Handle handle, int waitMilliseconds);
int Stat(Handle handle, FileInfo& info);
int Truncate(Handle handle, int64_t length);
int ReadSome(Handle handle, void* buffer, size_t size, size_t& got);
int ReadFull(Handle handle, void* buffer, size_t size, size_t& got);
int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got);
int Seek(Handle handle, int64_t offset);
int WriteAll(Handle handle, const void* data, size_t size);
int Sync(Handle handle);
// Gives the handle back whatever the outcome, and sets it to kNoHandle.
int Close(Handle& handle);
int ListDirectory(const std::string& path, std::string& names);
int ListDirectoryIn(Handle directory, std::string& names);

// The names of a listing (ListDirectory's NUL-separated text) added to names one by one.
void AppendNames(const std::string& text, std::vector<std::string>& names);
// How many names a unique name's search tries before it gives up with EEXIST.
constexpr int kUniqueAttempts = 100;
// Six letters and digits for a unique name, as mkstemp takes them (file_io.cpp): a sequence that
// differs from call to call, and from process to process through the host's seed.
std::string UniqueEnding();
// The seed: the process and the moment, as the host tells them; never 0.
uint64_t UniqueSeed();

}  // namespace host::file_io::native
