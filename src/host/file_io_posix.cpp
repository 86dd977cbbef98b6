// The file system calls on a POSIX host. Descriptors are opened close-on-exec, so that nothing the
// program starts inherits them.
#include "host/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "host/fault_seam.h"

namespace host::file_io {

namespace {

// Makes a call again for as long as a signal interrupts it; its result, -1 with errno for a
// failure.
template <typename Call>
auto Uninterrupted(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

FileInfo InfoOf(const struct stat& status) {
    FileInfo info;
    if (S_ISREG(status.st_mode)) {
        info.kind = FileKind::Regular;
    } else if (S_ISDIR(status.st_mode)) {
        info.kind = FileKind::Directory;
    }
    info.size = status.st_size;
    info.permissions = status.st_mode & 07777;
    return info;
}

int FlagsOf(OpenMode mode) {
    switch (mode) {
        case OpenMode::Read:
            return O_RDONLY | O_NONBLOCK;
        case OpenMode::Update:
            return O_RDWR;
        case OpenMode::CreateNew:
            return O_WRONLY | O_CREAT | O_EXCL;
        case OpenMode::Truncate:
            return O_WRONLY | O_TRUNC;
    }
    return O_RDONLY;
}

}  // namespace

int Open(const std::string& path, OpenMode mode, Handle& handle) {
    bool creates = mode == OpenMode::CreateNew || mode == OpenMode::Truncate;
    if (int injected = InjectedFault(creates ? FileOp::Create : FileOp::Open, path)) {
        return injected;
    }
    int fd = Uninterrupted([&] { return open(path.c_str(), FlagsOf(mode) | O_CLOEXEC, 0666); });
    if (fd < 0) return errno;
    // Opened without waiting for the writer of a pipe; reading it waits as reads do.
    if (mode == OpenMode::Read) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle = fd;
    return 0;
}

int OpenDirectory(const std::string& path, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, path)) return injected;
#ifdef O_PATH
    constexpr int kSearchOnly = O_PATH;
#else
    constexpr int kSearchOnly = O_RDONLY;
#endif
    int fd =
        Uninterrupted([&] { return open(path.c_str(), kSearchOnly | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

int OpenIn(Handle directory, const std::string& name, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, directory, name)) return injected;
    int fd = Uninterrupted(
        [&] { return openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

int CreateUnique(const std::string& prefix, Handle& handle, std::string& path) {
    if (int injected = InjectedFault(FileOp::Create, prefix)) return injected;
    std::string name = prefix + "XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    handle = fd;
    path = name;
    return 0;
}

int SetPermissions(Handle handle, uint32_t permissions) {
    if (int injected = InjectedFault(FileOp::Create, handle)) return injected;
    return fchmod(handle, static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}

uint32_t NewFilePermissions() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int Stat(Handle handle, FileInfo& info) {
    if (int injected = InjectedFault(FileOp::Size, handle)) return injected;
    struct stat status {};
    if (fstat(handle, &status) != 0) return errno;
    info = InfoOf(status);
    return 0;
}

int StatPath(const std::string& path, FileInfo& info) {
    if (int injected = InjectedFault(FileOp::Size, path)) return injected;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return errno;
    info = InfoOf(status);
    return 0;
}

int Truncate(Handle handle, int64_t length) {
    if (int injected = InjectedFault(FileOp::Size, handle)) return injected;
    return Uninterrupted([&] { return ftruncate(handle, static_cast<off_t>(length)); }) == 0
               ? 0
               : errno;
}

int ReadSome(Handle handle, void* buffer, size_t size, size_t& got) {
    got = 0;
    if (int injected = InjectedFault(FileOp::Read, handle)) return injected;
    ssize_t n = Uninterrupted([&] { return read(handle, buffer, size); });
    if (n < 0) return errno;
    got = static_cast<size_t>(n);
    return 0;
}

// POSIX promises no more than some of the bytes asked for, from a pipe above all: read on.
int ReadFull(Handle handle, void* buffer, size_t size, size_t& got) {
    got = 0;
    if (int injected = InjectedFault(FileOp::Read, handle)) return injected;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (got < size) {
        ssize_t n = Uninterrupted([&] { return read(handle, bytes + got, size - got); });
        if (n < 0) return errno;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return 0;
}

int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got) {
    got = 0;
    if (int injected = InjectedFault(FileOp::Read, handle)) return injected;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (got < size) {
        ssize_t n = Uninterrupted([&] {
            return pread(handle, bytes + got, size - got, static_cast<off_t>(offset + got));
        });
        if (n < 0) return errno;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return 0;
}

int Seek(Handle handle, int64_t offset) {
    if (int injected = InjectedFault(FileOp::Seek, handle)) return injected;
    return lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int WriteAll(Handle handle, const void* data, size_t size, WriteKind kind) {
    if (int injected =
            InjectedFault(kind == WriteKind::Flush ? FileOp::Flush : FileOp::Write, handle)) {
        return injected;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = Uninterrupted([&] { return write(handle, bytes + done, size - done); });
        if (n < 0) return errno;
        if (n == 0) return EIO;  // no progress, and none to come
        done += static_cast<size_t>(n);
    }
    return 0;
}

int Sync(Handle handle) {
    if (int injected = InjectedFault(FileOp::Flush, handle)) return injected;
    return Uninterrupted([&] { return fsync(handle); }) == 0 ? 0 : errno;
}

// Not made again after EINTR: the descriptor is gone by then, and its number may be another's.
int Close(Handle& handle) {
    int injected = InjectedFault(FileOp::Close, handle);
    int closed = close(handle);
    int error = errno;
    handle = kNoHandle;
    if (injected != 0) return injected;
    return closed == 0 ? 0 : error;
}

void LetGo(Handle& handle) {
    if (handle != kNoHandle) close(handle);
    handle = kNoHandle;
}

int Rename(const std::string& from, const std::string& to) {
    if (int injected = InjectedFault(FileOp::Rename, to)) return injected;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Remove(const std::string& path) {
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

int ListDirectory(const std::string& path, std::string& names) {
    names.clear();
    if (int injected = InjectedFault(FileOp::List, path)) return injected;
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return errno;
    while (const dirent* entry = readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names += name;
        names += '\0';
    }
    closedir(directory);
    return 0;
}

int ProbePath(const std::string& path, bool followLinks, FileInfo& info) {
    struct stat status {};
    int result = followLinks ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
    if (result != 0) return errno;
    info = InfoOf(status);
    return 0;
}

int RealPath(const std::string& path, std::string& real) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return errno;
    real = resolved;
    std::free(resolved);
    return 0;
}

int ReadLink(const std::string& path, std::string& target) {
    char link[PATH_MAX];
    ssize_t n = readlink(path.c_str(), link, sizeof link);
    if (n < 0) return errno;
    target.assign(link, static_cast<size_t>(n));
    return 0;
}

}  // namespace host::file_io
