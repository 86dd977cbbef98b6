// The fault switch in front of the host's file system calls (file_io_native.h): each call that
// stands for a file operation of the run asks it once, first, under that operation, and fails
// with what it gives in place of the call. Every host's file layer thereby counts and fails the
// operations alike, which the fault walk of a whole run relies on.
#include "host/file_io.h"

#include "host/fault_seam.h"
#include "host/file_io_native.h"

namespace host::file_io {

int Open(const std::string& path, OpenMode mode, Handle& handle) {
    bool creates = mode == OpenMode::CreateNew || mode == OpenMode::Truncate;
    if (int injected = InjectedFault(creates ? FileOp::Create : FileOp::Open, path)) {
        return injected;
    }
    return native::Open(path, mode, handle);
}

int CreateUnique(const std::string& prefix, Handle& handle, std::string& path) {
    if (int injected = InjectedFault(FileOp::Create, prefix)) return injected;
    return native::CreateUnique(prefix, handle, path);
}

int SetPermissions(Handle handle, uint32_t permissions) {
    if (int injected = InjectedFault(FileOp::Create, handle)) return injected;
    return native::SetPermissions(handle, permissions);
}

int Stat(Handle handle, FileInfo& info) {
    if (int injected = InjectedFault(FileOp::Size, handle)) return injected;
    return native::Stat(handle, info);
}

int StatPath(const std::string& path, FileInfo& info) {
    if (int injected = InjectedFault(FileOp::Size, path)) return injected;
    return native::StatPath(path, info);
}

int Truncate(Handle handle, int64_t length) {
    if (int injected = InjectedFault(FileOp::Size, handle)) return injected;
    return native::Truncate(handle, length);
}

int ReadSome(Handle handle, void* buffer, size_t size, size_t& got) {
    got = 0;
    if (int injected = InjectedFault(FileOp::Read, handle)) return injected;
    return native::ReadSome(handle, buffer, size, got);
}

int ReadFull(Handle handle, void* buffer, size_t size, size_t& got) {
    got = 0;
    if (int injected = InjectedFault(FileOp::Read, handle)) return injected;
    return native::ReadFull(handle, buffer, size, got);
}

int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got) {
    got = 0;
    if (int injected = InjectedFault(FileOp::Read, handle)) return injected;
    return native::ReadAt(handle, buffer, size, offset, got);
}

int Seek(Handle handle, int64_t offset) {
    if (int injected = InjectedFault(FileOp::Seek, handle)) return injected;
    return native::Seek(handle, offset);
}

int WriteAll(Handle handle, const void* data, size_t size, WriteKind kind) {
    if (int injected =
            InjectedFault(kind == WriteKind::Flush ? FileOp::Flush : FileOp::Write, handle)) {
        return injected;
    }
    return native::WriteAll(handle, data, size);
}

int Sync(Handle handle) {
    if (int injected = InjectedFault(FileOp::Flush, handle)) return injected;
    return native::Sync(handle);
}

// A close that fails on purpose still gives the file back, as a host's failed close does.
int Close(Handle& handle) {
    int injected = InjectedFault(FileOp::Close, handle);
    int closed = native::Close(handle);
    return injected != 0 ? injected : closed;
}

int Rename(const std::string& from, const std::string& to) {
    if (int injected = InjectedFault(FileOp::Rename, to)) return injected;
    return native::Rename(from, to);
}

int ListDirectory(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    if (int injected = InjectedFault(FileOp::List, path)) return injected;
    return native::ListDirectory(path, names);
}

}  // namespace host::file_io
