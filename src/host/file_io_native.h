// The host's own half of the file system calls of file_io.h: each call as the host makes it, with
// nothing asked of the fault switch. file_io.cpp puts the switch in front of them, the same for
// every host, so that a host file implements only these and the calls the switch never fails
// (NewFilePermissions, LetGo, Remove, ProbePath, RealPath, ReadLink). Implemented by
// file_io_win32.cpp; file_io_posix.cpp still asks the switch itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/file_io.h"

namespace host::file_io::native {

int Open(const std::string& path, OpenMode mode, Handle& handle);
int CreateUnique(const std::string& prefix, Handle& handle, std::string& path);
int SetPermissions(Handle handle, uint32_t permissions);
int Stat(Handle handle, FileInfo& info);
int StatPath(const std::string& path, FileInfo& info);
int Truncate(Handle handle, int64_t length);
int ReadSome(Handle handle, void* buffer, size_t size, size_t& got);
int ReadFull(Handle handle, void* buffer, size_t size, size_t& got);
int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got);
int Seek(Handle handle, int64_t offset);
int WriteAll(Handle handle, const void* data, size_t size);
int Sync(Handle handle);
// Gives the handle back whatever the outcome, and sets it to kNoHandle.
int Close(Handle& handle);
int Rename(const std::string& from, const std::string& to);
int ListDirectory(const std::string& path, std::vector<std::string>& names);

}  // namespace host::file_io::native
