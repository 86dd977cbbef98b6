// The file system calls on a POSIX host (Linux for the unnamed files), behind the fault switch of
// file_io.cpp. Descriptors are opened close-on-exec, so that nothing the program starts inherits
// them.
#include "host/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <string_view>

#include "host/file_io_native.h"
#include "host/terminal.h"  // BreakRequested

namespace host::file_io {

namespace {

// Makes a call again for as long as a signal interrupts it, but for a keyboard break, which the
// caller is to act on; its result, -1 with errno for a failure.
template <typename Call>
auto Uninterrupted(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR && !BreakRequested()) result = call();
    return result;
}

FileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISLNK(mode)) return FileKind::Link;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    return FileKind::Other;  // block devices and sockets
}

FileInfo InfoOf(const struct stat& status) {
    FileInfo info;
    info.kind = KindOf(status.st_mode);
    info.size = status.st_size;
    // Drops the file type bits and keeps the mode: 0100644 becomes 0644, which fchmod takes back
    // unchanged.
    info.permissions = status.st_mode & 07777;
    info.owner = status.st_uid;
    info.group = status.st_gid;
    info.device = status.st_dev;
    info.inode = status.st_ino;
    info.links = status.st_nlink;
    return info;
}

// O_NONBLOCK keeps an open from waiting for the other end of a pipe; with Write and no reader it
// fails with ENXIO instead. Opened takes the flag off again. CreateAppend needs no such flag, as
// O_EXCL lets it open nothing that was there before.
int FlagsOf(OpenMode mode) {
    switch (mode) {
        case OpenMode::Read:
            return O_RDONLY | O_NONBLOCK;
        case OpenMode::Write:
            return O_WRONLY | O_NONBLOCK;
        case OpenMode::Append:
            return O_RDWR | O_APPEND | O_NONBLOCK;
        case OpenMode::CreateAppend:
            return O_RDWR | O_APPEND | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

// Opened without waiting for the other end of a pipe; reading and writing it wait as they do.
void WaitAgain(int fd) {
    // The other status flags are read first and put back, so that O_APPEND stays in force.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

int Opened(int fd, Handle& handle) {
    if (fd < 0) return errno;
    WaitAgain(fd);
    handle = fd;
    return 0;
}

int LinkNamed(Handle file, Handle directory, const std::string& name) {
    if (linkat(file, "", directory, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    // EEXIST goes straight back, and LinkUniqueIn relies on that to try another name. ENOENT can
    // also mean a missing directory; the second link then fails the same way and reports it.
    if (errno != ENOENT && errno != EPERM) return errno;
    // Without the right to link by descriptor, the kernel's own name for it serves.
    std::string self = "/proc/self/fd/" + std::to_string(file);
    return linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                           : errno;
}

// A negative offset means reading from the file's own position, which moves; any other leaves the
// position alone. If 100 bytes are asked for at offset 500 and 60 come, the next pread asks for 40
// at 560. The count must be 0 at the start, and after an error it tells how much had arrived.
int ReadPieces(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (got < size) {
        ssize_t n = Uninterrupted([&] {
            return offset < 0 ? read(handle, bytes + got, size - got)
                              : pread(handle, bytes + got, size - got,
                                      static_cast<off_t>(offset + static_cast<int64_t>(got)));
        });
        if (n < 0) return errno;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return 0;
}

// Takes over the stream and closes it. With no stream, errno must still hold the reason from the
// call that failed to open it. Names are added to what the text already holds, so callers pass it
// empty.
int ListOpened(DIR* directory, std::string& names) {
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

// The listing reads through a descriptor of its own, which closedir gives back.
int ListThrough(Handle directory, std::string& names) {
    // Opening "." anew gives a separate position, so listing twice through one directory handle
    // starts at the beginning each time. It also works from a search-only O_PATH handle, which
    // cannot be read itself.
    int own =
        Uninterrupted([&] { return openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (own < 0) return errno;
    DIR* listed = fdopendir(own);
    // Until fdopendir succeeds the descriptor is still this function's to close, and close may
    // change errno, so the error is saved first.
    if (listed == nullptr) {
        int error = errno;
        close(own);
        return error;
    }
    return ListOpened(listed, names);
}

}  // namespace

namespace native {

uint64_t UniqueSeed() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Mixes nanoseconds, seconds and process number at different bit positions. Two processes that
    // read the same time still get different seeds, since their numbers differ.
    return (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
           (static_cast<uint64_t>(getpid()) << 40) ^ 0x9E3779B97F4A7C15ULL;
}

int Open(const std::string& path, OpenMode mode, Handle& handle) {
    return Opened(
        Uninterrupted([&] { return open(path.c_str(), FlagsOf(mode) | O_CLOEXEC, 0666); }), handle);
}

int OpenDirectory(Handle base, const std::string& path, Handle& handle) {
    int fd = Uninterrupted([&] {
        return openat(base == kNoHandle ? AT_FDCWD : base, path.c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

// The handle from StepIn may be good for looking only. Opening "." through it gives a readable one
// for that very directory, even if its name has been moved since.
int ReopenDirectory(Handle step, Handle& handle) {
    return OpenDirectory(step, ".", handle);
}

int OpenSearchDirectory(const std::string& path, Handle& handle) {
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

int OpenForReadingIn(Handle directory, const std::string& name, Handle& handle) {
    // Does not go through Opened, so O_NONBLOCK stays on: reading a pipe that has a writer but no
    // data gives EAGAIN rather than a wait.
    int fd = Uninterrupted(
        [&] { return openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

int OpenIn(Handle directory, const std::string& name, OpenMode mode, Handle& handle) {
    // An existing symbolic link at name is refused, where Open in the same reading or writing
    // modes would follow it.
    return Opened(Uninterrupted([&] {
                      return openat(directory, name.c_str(), FlagsOf(mode) | O_NOFOLLOW | O_CLOEXEC,
                                    0666);
                  }),
                  handle);
}

int CreateUnnamed(Handle directory, uint32_t permissions, Handle& handle) {
    int fd = Uninterrupted([&] {
        // The file vanishes when closed unless LinkIn names it first. O_EXCL is left out because,
        // together with O_TMPFILE, it would forbid that link.
        return openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                      static_cast<mode_t>(permissions));
    });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

int CreateUniqueIn(Handle directory, const std::string& prefix, uint32_t permissions,
                   Handle& handle, std::string& name) {
    for (int attempt = 0; attempt < kUniqueAttempts; ++attempt) {
        std::string candidate = prefix + UniqueEnding();
        int fd = Uninterrupted([&] {
            return openat(directory, candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(permissions));
        });
        if (fd >= 0) {
            handle = fd;
            name = candidate;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int LinkIn(Handle file, Handle directory, const std::string& name) {
    return LinkNamed(file, directory, name);
}

int RenameIn(Handle directory, const std::string& from, const std::string& to) {
    return renameat(directory, from.c_str(), directory, to.c_str()) == 0 ? 0 : errno;
}

int SetPermissions(Handle handle, uint32_t permissions) {
    return fchmod(handle, static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}

int SetOwner(Handle handle, uint32_t owner, uint32_t group) {
    // A change of owner may clear the set-user-ID and set-group-ID bits, so a mode that has them
    // must be set after this call. An id of 0xFFFFFFFF leaves that one as it is.
    return fchown(handle, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0 ? 0 : errno;
}

int Lock(Handle handle, int waitMilliseconds) {
    // Never a blocking flock: whoever may open the file may hold its lock for ever.
    constexpr int kStep = 10;
    // A try comes before the limit is checked, so a wait of 0 still makes one. A wait of 25 tries
    // at 0, 10, 20 and 30 and then gives EWOULDBLOCK. The count is of steps and not of time: a
    // signal can cut a sleep short.
    for (int waited = 0;; waited += kStep) {
        if (flock(handle, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        if (BreakRequested()) return EINTR;
        if (waited >= waitMilliseconds) return EWOULDBLOCK;
        timespec step{0, kStep * 1'000'000L};
        nanosleep(&step, nullptr);
    }
}

int Stat(Handle handle, FileInfo& info) {
    struct stat status {};
    if (fstat(handle, &status) != 0) return errno;
    info = InfoOf(status);
    return 0;
}

int Truncate(Handle handle, int64_t length) {
    return Uninterrupted([&] { return ftruncate(handle, static_cast<off_t>(length)); }) == 0
               ? 0
               : errno;
}

int ReadSome(Handle handle, void* buffer, size_t size, size_t& got) {
    ssize_t n = Uninterrupted([&] { return read(handle, buffer, size); });
    if (n < 0) return errno;
    got = static_cast<size_t>(n);
    return 0;
}

// POSIX promises no more than some of the bytes asked for, from a pipe above all: read on.
int ReadFull(Handle handle, void* buffer, size_t size, size_t& got) {
    return ReadPieces(handle, buffer, size, -1, got);
}

int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got) {
    return ReadPieces(handle, buffer, size, offset, got);
}

int Seek(Handle handle, int64_t offset) {
    return lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int WriteAll(Handle handle, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    // A write may take only part: of 10 bytes 4 may go, then the next starts at byte 4 with 6
    // left. After an error the earlier parts stay written, and the caller is not told how many.
    while (done < size) {
        ssize_t n = Uninterrupted([&] { return write(handle, bytes + done, size - done); });
        if (n < 0) return errno;
        if (n == 0) return EIO;  // no progress, and none to come
        done += static_cast<size_t>(n);
    }
    return 0;
}

int Sync(Handle handle) {
    return Uninterrupted([&] { return fsync(handle); }) == 0 ? 0 : errno;
}

// Not made again after EINTR: the descriptor is gone by then, and its number may be another's.
// Linux has closed it, so EINTR is no failure here.
int Close(Handle& handle) {
    int closed = close(handle);
    int error = errno;
    handle = kNoHandle;
    return closed == 0 || error == EINTR ? 0 : error;
}

int ListDirectory(const std::string& path, std::string& names) {
    return ListOpened(opendir(path.c_str()), names);
}

int ListDirectoryIn(Handle directory, std::string& names) {
    return ListThrough(directory, names);
}

}  // namespace native

// A regular file is always ready; one that says otherwise is a kernel's that waits for events.
int WouldBlock(Handle handle) {
    pollfd ready{handle, POLLIN, 0};
    int n = poll(&ready, 1, 0);
    // A failed poll counts as ready, except for a keyboard break. A hang-up or error on the
    // descriptor makes n positive, so a read that follows meets it.
    if (n < 0) return errno == EINTR && BreakRequested() ? EINTR : 0;
    return n == 0 ? EAGAIN : 0;
}

void LetGo(Handle& handle) {
    if (handle != kNoHandle) close(handle);
    handle = kNoHandle;
}

int ProbePath(const std::string& path, bool followLinks, FileInfo& info) {
    struct stat status {};
    // For a link whose target is gone, stat fails with ENOENT and lstat succeeds with kind Link.
    int result = followLinks ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
    if (result != 0) return errno;
    info = InfoOf(status);
    return 0;
}

int ProbeIn(Handle directory, const std::string& name, FileInfo& info) {
    struct stat status {};
    if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    info = InfoOf(status);
    return 0;
}

int ProbeFollowingIn(Handle directory, const std::string& name, FileInfo& info) {
    struct stat status {};
    if (fstatat(directory, name.c_str(), &status, 0) != 0) return errno;
    info = InfoOf(status);
    return 0;
}

int ReadLinkIn(Handle directory, const std::string& name, std::string& target) {
    char link[PATH_MAX];
    ssize_t n = readlinkat(directory, name.c_str(), link, sizeof link);
    if (n < 0) return errno;
    // readlinkat adds no NUL, so the length has to come from n.
    target.assign(link, static_cast<size_t>(n));
    return 0;
}

int StepIn(Handle directory, const std::string& name, Handle& handle, FileInfo& info) {
#ifdef O_PATH
    constexpr int kLookOnly = O_PATH;
#else
    constexpr int kLookOnly = O_RDONLY | O_NONBLOCK;
#endif
    // With O_PATH a symbolic link is opened itself and info says Link, which lets a caller walk a
    // path link by link; with the other flags O_NOFOLLOW makes it fail with ELOOP.
    int fd = Uninterrupted([&] {
        return openat(directory == kNoHandle ? AT_FDCWD : directory, name.c_str(),
                      kLookOnly | O_NOFOLLOW | O_CLOEXEC);
    });
    if (fd < 0) return errno;
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        int error = errno;
        close(fd);
        return error;
    }
    info = InfoOf(status);
    handle = fd;
    return 0;
}

// Asks no fault switch, unlike ListDirectoryIn; names stays empty when the listing fails.
int ListIn(Handle directory, std::vector<std::string>& names) {
    names.clear();
    std::string text;
    if (int error = ListThrough(directory, text)) return error;
    native::AppendNames(text, names);
    return 0;
}

int RemoveIn(Handle directory, const std::string& name) {
    // Without AT_REMOVEDIR a directory is refused, and a symbolic link is removed itself, not its
    // target.
    return unlinkat(directory, name.c_str(), 0) == 0 ? 0 : errno;
}

uint32_t RunningUser() {
    return geteuid();
}

int WorkingDirectory(std::string& path) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return errno;
    path = buffer;
    return 0;
}

}  // namespace host::file_io
