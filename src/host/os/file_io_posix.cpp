// The file system calls on a POSIX host (Linux for the unnamed files), behind the fault switch
// (file_io_native.h). Descriptors are opened close-on-exec, so that nothing the program starts
// inherits them.
#include "host/os/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>  // renameat2
#include <ctime>
#include <string_view>

#include "host/os/file_io_native.h"
#include "host/os/terminal_control.h"  // BreakRequested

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
    info.permissions = status.st_mode & 07777;
    info.owner = status.st_uid;
    info.group = status.st_gid;
    info.device = status.st_dev;
    info.inode = status.st_ino;
    info.links = status.st_nlink;
    return info;
}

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
    if (errno != ENOENT && errno != EPERM) return errno;
    // Without the right to link by descriptor, the kernel's own name for it serves.
    std::string self = "/proc/self/fd/" + std::to_string(file);
    return linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                           : errno;
}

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

// The listings open (OpenListing), each known by its directory's descriptor.
std::vector<DIR*>& Listings() {
    static auto* listings = new std::vector<DIR*>();
    return *listings;
}

DIR* ListingOf(Handle listing) {
    const std::vector<DIR*>& listings = Listings();
    auto open = std::find_if(listings.begin(), listings.end(),
                             [&](DIR* directory) { return dirfd(directory) == listing; });
    return open != listings.end() ? *open : nullptr;
}

// The names that a replaced file passes on: the access list, and what the sysop set.
bool PassedOn(std::string_view name) {
    return name == "system.posix_acl_access" || name.rfind("user.", 0) == 0;
}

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

// A listing of a directory held, through a descriptor of its own, which closedir gives back;
// nullptr with errno when there is none.
DIR* ListingBelow(Handle directory) {
    int own =
        Uninterrupted([&] { return openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (own < 0) return nullptr;
    DIR* listed = fdopendir(own);
    if (listed == nullptr) {
        int error = errno;
        close(own);
        errno = error;
    }
    return listed;
}

}  // namespace

uint64_t native::UniqueSeed() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
           (static_cast<uint64_t>(getpid()) << 40) ^ 0x9E3779B97F4A7C15ULL;
}

int Open(const std::string& path, OpenMode mode, Handle& handle) {
    if (int injected = InjectedFault(OpenOrCreate(mode), path)) return injected;
    return Opened(
        Uninterrupted([&] { return open(path.c_str(), FlagsOf(mode) | O_CLOEXEC, 0666); }), handle);
}

int OpenDirectory(Handle base, const std::string& path, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, base, path)) return injected;
    int fd = Uninterrupted([&] {
        return openat(base == kNoHandle ? AT_FDCWD : base, path.c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

int ReopenDirectory(Handle step, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, step)) return injected;
    int fd = Uninterrupted([&] { return openat(step, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

int OpenSearchDirectory(const std::string& path, Handle& handle) {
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

int OpenForReadingIn(Handle directory, const std::string& name, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, directory, name)) return injected;
    int fd = Uninterrupted(
        [&] { return openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

int OpenIn(Handle directory, const std::string& name, OpenMode mode, Handle& handle) {
    if (int injected = InjectedFault(OpenOrCreate(mode), directory, name)) return injected;
    return Opened(Uninterrupted([&] {
                      return openat(directory, name.c_str(), FlagsOf(mode) | O_NOFOLLOW | O_CLOEXEC,
                                    0666);
                  }),
                  handle);
}

int CreateUnnamed(Handle directory, uint32_t permissions, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Create, directory, ".")) return injected;
    int fd = Uninterrupted([&] {
        return openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                      static_cast<mode_t>(permissions));
    });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

int CreateUniqueIn(Handle directory, const std::string& prefix, uint32_t permissions,
                   Handle& handle, std::string& name) {
    if (int injected = InjectedFault(FileOp::Create, directory, prefix)) return injected;
    for (int attempt = 0; attempt < native::kUniqueAttempts; ++attempt) {
        std::string candidate = prefix + native::UniqueEnding();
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

int native::LinkIn(Handle file, Handle directory, const std::string& name) {
    return LinkNamed(file, directory, name);
}

int RenameIn(Handle directory, const std::string& from, const std::string& to) {
    if (int injected = InjectedFault(FileOp::Rename, directory, to)) return injected;
    return renameat(directory, from.c_str(), directory, to.c_str()) == 0 ? 0 : errno;
}

int RenameNewIn(Handle directory, const std::string& from, const std::string& to) {
    if (int injected = InjectedFault(FileOp::Rename, directory, to)) return injected;
    return renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                            : errno;
}

int SetPermissions(Handle handle, uint32_t permissions) {
    if (int injected = InjectedFault(FileOp::Permissions, handle)) return injected;
    return fchmod(handle, static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}

int SetOwner(Handle handle, uint32_t owner, uint32_t group) {
    if (int injected = InjectedFault(FileOp::Permissions, handle)) return injected;
    return fchown(handle, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0 ? 0 : errno;
}

int CopyAttributes(Handle from, Handle to) {
    if (int injected = InjectedFault(FileOp::Permissions, to)) return injected;
    ssize_t size = flistxattr(from, nullptr, 0);
    if (size <= 0) return size == 0 || errno == ENOTSUP ? 0 : errno;
    std::string names(static_cast<size_t>(size), '\0');
    size = flistxattr(from, names.data(), names.size());
    if (size < 0) return errno;  // grown since: nothing is passed on
    names.resize(static_cast<size_t>(size));
    int first = 0;
    std::string value;
    for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        if (!PassedOn(name)) continue;
        ssize_t length = fgetxattr(from, name, nullptr, 0);
        if (length >= 0) {
            value.assign(static_cast<size_t>(length), '\0');
            length = fgetxattr(from, name, value.data(), value.size());
        }
        if (length < 0 || fsetxattr(to, name, value.data(), static_cast<size_t>(length), 0) != 0) {
            // What the file system refuses (no user attributes, no access lists) is no failure.
            if (first == 0 && errno != ENOTSUP && errno != EPERM && errno != ENODATA) first = errno;
        }
    }
    return first;
}

int Lock(Handle handle, int waitMilliseconds) {
    if (int injected = InjectedFault(FileOp::Lock, handle)) return injected;
    // Never a blocking flock: whoever may open the file may hold its lock for ever.
    constexpr int kStep = 10;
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
    if (int injected = InjectedFault(FileOp::Size, handle)) return injected;
    struct stat status {};
    if (fstat(handle, &status) != 0) return errno;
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
    if (int refused = BeforeRead(handle, got)) return refused;
    ssize_t n = Uninterrupted([&] { return read(handle, buffer, size); });
    if (n < 0) return errno;
    got = static_cast<size_t>(n);
    return 0;
}

// POSIX promises no more than some of the bytes asked for, from a pipe above all: read on.
int ReadFull(Handle handle, void* buffer, size_t size, size_t& got) {
    if (int refused = BeforeRead(handle, got)) return refused;
    return ReadPieces(handle, buffer, size, -1, got);
}

int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got) {
    if (int refused = BeforeRead(handle, got)) return refused;
    return ReadPieces(handle, buffer, size, offset, got);
}

// A read that meets the page the kernel's read-ahead has marked starts its next window; with
// RWF_NOWAIT it returns at once, before any page is there. One-byte reads at the marked pages
// after a one-page first read (0, 4, 16 and 80 KiB) have the first 1.3 MB of a log asked for at
// once with the 8 MB read-ahead here. With a read-ahead of 128 KiB to 512 KiB a page that is not
// marked lies in a window already asked for and the read finds it there; under 128 KiB the last
// reads a few of the log's pages early. Stops at the first byte already cached: a warm file costs
// one call.
void AskToReadAhead(Handle handle) {
#ifdef RWF_NOWAIT
    static constexpr off_t kMarkedPages[] = {0, 4 << 10, 16 << 10, 80 << 10};
    for (off_t at : kMarkedPages) {
        uint8_t byte = 0;
        iovec part{&byte, 1};
        if (preadv2(handle, &part, 1, at, RWF_NOWAIT) != -1) return;
        if (errno != EAGAIN) return;  // past the end, or no such reads here
    }
#else
    (void)handle;
#endif
}

int Seek(Handle handle, int64_t offset) {
    if (int injected = InjectedFault(FileOp::Seek, handle)) return injected;
    return lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int WriteAll(Handle handle, const void* data, size_t size, WriteKind kind) {
    bool endsShort = false;
    if (int injected = BeforeWrite(handle, kind, size, endsShort)) return injected;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = Uninterrupted([&] { return write(handle, bytes + done, size - done); });
        if (n < 0) return errno;
        if (n == 0) return EIO;  // no progress, and none to come
        done += static_cast<size_t>(n);
    }
    return endsShort ? ENOSPC : 0;
}

int Sync(Handle handle) {
    if (int injected = InjectedFault(FileOp::Flush, handle)) return injected;
    return Uninterrupted([&] { return fsync(handle); }) == 0 ? 0 : errno;
}

// Not made again after EINTR: the descriptor is gone by then, and its number may be another's.
// Linux has closed it, so EINTR is no failure here.
namespace {

int CloseAndForget(Handle& handle) {
    int closed = close(handle);
    int error = errno;
    handle = kNoHandle;
    return closed == 0 || error == EINTR ? 0 : error;
}

}  // namespace

// A close that fails on purpose still gives the file back, as a host's failed close does; the
// switch is asked first, while the handle still names its file.
int Close(Handle& handle) {
    int injected = InjectedFault(FileOp::Close, handle);
    int closed = CloseAndForget(handle);
    return injected != 0 ? injected : closed;
}

int OpenListing(const std::string& path, Handle& listing) {
    if (int injected = InjectedFault(FileOp::List, path)) return injected;
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return errno;
    Listings().push_back(directory);
    listing = dirfd(directory);
    return 0;
}

int ReadListing(Handle listing, std::string& names) {
    names.clear();
    DIR* directory = ListingOf(listing);
    if (directory == nullptr) return EBADF;
    while (names.size() < native::kListingPart) {
        errno = 0;
        const dirent* entry = readdir(directory);
        if (entry == nullptr) return errno;  // 0 at the end
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names += name;
        names += '\0';
    }
    return 0;
}

void CloseListing(Handle& listing) {
    std::vector<DIR*>& listings = Listings();
    auto open = std::find_if(listings.begin(), listings.end(),
                             [&](DIR* directory) { return dirfd(directory) == listing; });
    if (open != listings.end()) {
        closedir(*open);
        listings.erase(open);
    }
    listing = kNoHandle;
}

int OpenListingIn(Handle directory, const std::string& path, Handle& listing) {
    if (int injected = InjectedFault(FileOp::List, path)) return injected;
    DIR* listed = ListingBelow(directory);
    if (listed == nullptr) return errno;
    Listings().push_back(listed);
    listing = dirfd(listed);
    return 0;
}

// A regular file is always ready; one that says otherwise is a kernel's that waits for events.
int WouldBlock(Handle handle) {
    pollfd ready{handle, POLLIN, 0};
    int n = poll(&ready, 1, 0);
    if (n < 0) return errno == EINTR && BreakRequested() ? EINTR : 0;
    return n == 0 ? EAGAIN : 0;
}

void LetGo(Handle& handle) {
    if (handle != kNoHandle) close(handle);
    handle = kNoHandle;
}

int ProbePath(const std::string& path, bool followLinks, FileInfo& info) {
    struct stat status {};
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
    target.assign(link, static_cast<size_t>(n));
    return 0;
}

bool TakesSteps() {
    return true;
}

int StepIn(Handle directory, const std::string& name, Handle& handle, FileInfo& info) {
#ifdef O_PATH
    constexpr int kLookOnly = O_PATH;
#else
    constexpr int kLookOnly = O_RDONLY | O_NONBLOCK;
#endif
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

int ListIn(Handle directory, std::vector<std::string>& names) {
    names.clear();
    std::string text;
    if (int error = ListOpened(ListingBelow(directory), text)) return error;
    native::AppendNames(text, names);
    return 0;
}

int RemoveIn(Handle directory, const std::string& name) {
    return unlinkat(directory, name.c_str(), 0) == 0 ? 0 : errno;
}

int MayWriteIn(Handle directory, const std::string& name) {
    // By the effective user's rights, which are the ones a write is judged by.
    return faccessat(directory, name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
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
