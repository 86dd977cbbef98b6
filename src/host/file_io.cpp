// The fault switch in front of the host's file system calls (file_io_native.h): each call that
// stands for a file operation of the run asks it once, first, under that operation, and fails
// with what it gives in place of the call. Every host's file layer thereby counts and fails the
// operations alike, which the fault walk of a whole run relies on.
#include "host/file_io.h"

#include <cerrno>

#include "host/fault_seam.h"
#include "host/file_io_native.h"
#include "host/terminal.h"  // BreakRequested

namespace host::file_io {

namespace {

// Only CreateAppend can make a file; the other modes need one that exists, so their failures count
// as Open.
FileOp OpenOrCreate(OpenMode mode) {
    return mode == OpenMode::CreateAppend ? FileOp::Create : FileOp::Open;
}

}  // namespace

int Open(const std::string& path, OpenMode mode, Handle& handle) {
    if (int injected = InjectedFault(OpenOrCreate(mode), path)) return injected;
    return native::Open(path, mode, handle);
}

int OpenSearchDirectory(const std::string& path, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, path)) return injected;
    return native::OpenSearchDirectory(path, handle);
}

int OpenForReadingIn(Handle directory, const std::string& name, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, directory, name)) return injected;
    return native::OpenForReadingIn(directory, name, handle);
}

int OpenDirectory(Handle base, const std::string& path, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, base, path)) return injected;
    return native::OpenDirectory(base, path, handle);
}

// There is no name here, so the switch is asked with the descriptor of step rather than with a
// path.
int ReopenDirectory(Handle step, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, step)) return injected;
    return native::ReopenDirectory(step, handle);
}

int OpenIn(Handle directory, const std::string& name, OpenMode mode, Handle& handle) {
    if (int injected = InjectedFault(OpenOrCreate(mode), directory, name)) return injected;
    return native::OpenIn(directory, name, mode, handle);
}

// The file has no name yet, so "." stands for it in the question to the switch.
int CreateUnnamed(Handle directory, uint32_t permissions, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Create, directory, ".")) return injected;
    return native::CreateUnnamed(directory, permissions, handle);
}

// The switch sees the prefix alone, since the full name is found only in the native search; a
// search of many tries counts as one creation.
int CreateUniqueIn(Handle directory, const std::string& prefix, uint32_t permissions,
                   Handle& handle, std::string& name) {
    if (int injected = InjectedFault(FileOp::Create, directory, prefix)) return injected;
    return native::CreateUniqueIn(directory, prefix, permissions, handle, name);
}

// Linking gives an unnamed file its name, the step that a rename does for a named one, and it
// counts as Rename.
int LinkIn(Handle file, Handle directory, const std::string& name) {
    if (int injected = InjectedFault(FileOp::Rename, directory, name)) return injected;
    return native::LinkIn(file, directory, name);
}

int LinkUniqueIn(Handle file, Handle directory, const std::string& prefix, std::string& name) {
    if (int injected = InjectedFault(FileOp::Rename, directory, prefix)) return injected;
    // These tries go to native::LinkIn and not to LinkIn above, which would ask the switch again
    // for each name.
    for (int attempt = 0; attempt < native::kUniqueAttempts; ++attempt) {
        std::string candidate = prefix + native::UniqueEnding();
        int error = native::LinkIn(file, directory, candidate);
        // Success leaves through the next line, because 0 is not EEXIST either; only a taken name
        // leads to another try.
        if (error == 0) name = candidate;
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// The fault is looked up under the new name, so a test that is to fail this call has to name to,
// not from.
int RenameIn(Handle directory, const std::string& from, const std::string& to) {
    if (int injected = InjectedFault(FileOp::Rename, directory, to)) return injected;
    return native::RenameIn(directory, from, to);
}

int SetPermissions(Handle handle, uint32_t permissions) {
    if (int injected = InjectedFault(FileOp::Permissions, handle)) return injected;
    return native::SetPermissions(handle, permissions);
}

// Owner and permissions share one operation, so a file given both counts two Permissions calls.
int SetOwner(Handle handle, uint32_t owner, uint32_t group) {
    if (int injected = InjectedFault(FileOp::Permissions, handle)) return injected;
    return native::SetOwner(handle, owner, group);
}

int Lock(Handle handle, int waitMilliseconds) {
    if (int injected = InjectedFault(FileOp::Lock, handle)) return injected;
    return native::Lock(handle, waitMilliseconds);
}

int Stat(Handle handle, FileInfo& info) {
    if (int injected = InjectedFault(FileOp::Size, handle)) return injected;
    return native::Stat(handle, info);
}

int Truncate(Handle handle, int64_t length) {
    if (int injected = InjectedFault(FileOp::Size, handle)) return injected;
    return native::Truncate(handle, length);
}

// The order matters: got is 0 on both early returns, and the switch is asked before the break, so
// a read turned away by a break has still been counted.
int ReadSome(Handle handle, void* buffer, size_t size, size_t& got) {
    got = 0;
    if (int injected = InjectedFault(FileOp::Read, handle)) return injected;
    if (BreakRequested()) return EINTR;
    return native::ReadSome(handle, buffer, size, got);
}

int ReadFull(Handle handle, void* buffer, size_t size, size_t& got) {
    got = 0;
    if (int injected = InjectedFault(FileOp::Read, handle)) return injected;
    if (BreakRequested()) return EINTR;
    return native::ReadFull(handle, buffer, size, got);
}

int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got) {
    got = 0;
    if (int injected = InjectedFault(FileOp::Read, handle)) return injected;
    if (BreakRequested()) return EINTR;
    return native::ReadAt(handle, buffer, size, offset, got);
}

int Seek(Handle handle, int64_t offset) {
    if (int injected = InjectedFault(FileOp::Seek, handle)) return injected;
    return native::Seek(handle, offset);
}

// The kind only picks the operation that the switch is asked under; the host's write is the same
// for both.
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

// A close that fails on purpose still gives the file back, as a host's failed close does; the
// switch is asked first, while the handle still names its file.
int Close(Handle& handle) {
    int injected = InjectedFault(FileOp::Close, handle);
    int closed = native::Close(handle);
    // An injected error hides a real one, but the handle is gone in both cases.
    return injected != 0 ? injected : closed;
}

int ListDirectory(const std::string& path, std::string& names) {
    names.clear();
    if (int injected = InjectedFault(FileOp::List, path)) return injected;
    return native::ListDirectory(path, names);
}

// The path only names the directory to the switch; the listing itself goes through the handle.
int ListDirectoryIn(Handle directory, const std::string& path, std::string& names) {
    names.clear();
    if (int injected = InjectedFault(FileOp::List, path)) return injected;
    return native::ListDirectoryIn(directory, names);
}

namespace native {

// Turns "ab\0c\0" into ab and c: start goes 0, 3, 5 and the loop ends at the size of the text.
// That rests on each name having its NUL, the last one included.
void AppendNames(const std::string& text, std::vector<std::string>& names) {
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\0', start);
        names.emplace_back(text, start, end - start);
        start = end + 1;
    }
}

std::string UniqueEnding() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static uint64_t state = 0;
    // 0 marks a sequence that has no seed yet. The shifts below turn no other value into 0, so a
    // seed once taken is kept.
    if (state == 0) state = UniqueSeed();
    std::string ending(6, 'x');
    for (char& c : ending) {
        state ^= state << 13;  // xorshift64
        state ^= state >> 7;
        state ^= state << 17;
        // sizeof counts the closing NUL, so the remainder is by 62 and stays within 0 to 61: 0
        // gives a, 26 gives A and 61 gives 9.
        c = kLetters[state % (sizeof kLetters - 1)];
    }
    return ending;
}

}  // namespace native

}  // namespace host::file_io
