// The file system calls on a Windows host, behind the fault switch (file_io_native.h), through the
// wide-character API (win32_text.h: paths are UTF-8 here, long ones go with the \\?\ prefix).
// Files are always binary, as no C runtime stands between the program and the file to turn LF
// into CR LF; they are opened for others to read, write and delete, as a POSIX host leaves them
// to the DOS emulator beside it, and are not inherited by programs the process starts. Failures
// are GetLastError's codes as errno values (win32_errors.h).
//
// What each call means here, where Windows differs:
// - A directory held (OpenDirectory) is its full path, with the directory open so that it can be
//   neither renamed nor removed while it is held: names are looked up and made in that very
//   directory, as through a POSIX descriptor. A directory held for searching only
//   (OpenSearchDirectory) is its path alone.
// - No unnamed files: CreateUnnamed is EOPNOTSUPP, and the bulletin takes its named temporary.
// - RenameIn is MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH): the one call
//   that replaces the bulletin in a single step, so that it is whole, old or new, whenever the run
//   dies. (ReplaceFileW would keep the old file's permissions, but it is several steps, and a
//   death between them can leave the bulletin's name empty.) The new file takes the old one's
//   hidden, system and archive attributes first. While the BBS holds the old bulletin open without
//   letting it be deleted, the rename fails at once with EBUSY, as every sharing or lock refusal
//   does (win32_errors.h).
// - LinkIn and LinkUniqueIn give a file another name, a hard link.
// - SetOwner is refused (EPERM): a new file has the owner and the permissions that its folder
//   gives; the read-only attribute is the one mode bit (SetPermissions).
// - Lock locks one byte far past any file's end, with LockFileEx: runs wait for each other, while
//   the log's bytes stay readable to everyone, as under flock.
// - Sync of a directory is EINVAL: Windows keeps no such promise for a folder's names; the rename
//   is on the disk already (MOVEFILE_WRITE_THROUGH).
// - Owners are security identifiers: a FileInfo's owner is a number this run gives each one it
//   meets, the running user's being RunningUser(); an owner that cannot be read is a number of its
//   own, equal to no other.
// - Symbolic links and junctions (reparse points) are links; other reparse points (files of a
//   cloud drive) are the files they stand for.
// - WouldBlock is always 0: a Windows file that can be opened for reading can be read.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <winioctl.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "host/os/file_io.h"
#include "host/os/file_io_native.h"
#include "host/os/handle_path.h"
#include "host/os/terminal_control.h"  // BreakRequested
#include "host/os/win32_console.h"     // CancellableCall
#include "host/os/win32_errors.h"
#include "host/os/win32_links.h"
#include "host/os/win32_text.h"

namespace host::file_io {

namespace {

using win32::LastErrno;
using win32::WidePath;

// The open files and directories by handle number, the index of their entry. A free entry is
// taken again first, as a POSIX host gives out the lowest free descriptor.
struct OpenFile {
    bool used = false;
    HANDLE native = INVALID_HANDLE_VALUE;  // none for a directory held by its path alone
    std::string path;                      // as opened; a directory's in full
    bool directory = false;
    bool append = false;  // every write goes to the end of the file
    // A listing (OpenListing): its search while names are left, and the name it found last and
    // has not given yet.
    bool listing = false;
    HANDLE find = INVALID_HANDLE_VALUE;
    std::string pending;
};
// The table outlives every other object of the program: a file or directory held by one that is
// destroyed at the process's exit (a record file, a text file) gives its handle back then.
std::vector<OpenFile>& OpenFiles() {
    static auto* table = new std::vector<OpenFile>();
    return *table;
}

OpenFile* Entry(Handle handle) {
    std::vector<OpenFile>& openFiles = OpenFiles();
    if (handle < 0 || static_cast<size_t>(handle) >= openFiles.size()) return nullptr;
    OpenFile& entry = openFiles[static_cast<size_t>(handle)];
    return entry.used ? &entry : nullptr;
}

bool Lookup(Handle handle, HANDLE& native) {
    const OpenFile* entry = Entry(handle);
    if (entry == nullptr || entry->native == INVALID_HANDLE_VALUE) return false;
    native = entry->native;
    return true;
}

Handle Adopt(OpenFile file) {
    std::vector<OpenFile>& openFiles = OpenFiles();
    size_t index = 0;
    while (index < openFiles.size() && openFiles[index].used) ++index;
    if (index == openFiles.size()) openFiles.emplace_back();
    file.used = true;
    openFiles[index] = std::move(file);
    return static_cast<Handle>(index);
}

void Forget(Handle& handle) {
    if (OpenFile* entry = Entry(handle)) *entry = OpenFile{};
    handle = kNoHandle;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take at most a DWORD's worth at once.
constexpr size_t kMostAtOnce = size_t{1} << 30;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// A drive's path (C:\X, C:X), a share's (\\server\share) or one from the current drive's root.
bool IsAbsolute(const std::string& path) {
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsSeparator(path[0]));
}

std::string Joined(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (IsSeparator(directory.back())) return directory + name;
    return directory + "\\" + name;
}

// The path of name in a directory held, or empty for a handle that holds none.
std::string PathIn(Handle directory, const std::string& name) {
    const OpenFile* entry = Entry(directory);
    if (entry == nullptr || !entry->directory) return std::string();
    return name == "." ? entry->path : Joined(entry->path, name);
}

// The absolute path, as WidePath makes it, without its prefix.
std::string FullPath(const std::string& path) {
    std::wstring full = WidePath(path);
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) return "\\\\" + win32::Utf8(full.substr(8));
    if (full.rfind(L"\\\\?\\", 0) == 0) return win32::Utf8(full.substr(4));
    return win32::Utf8(full);
}

// An open may wait long (a share that does not answer): a keyboard break cancels it.
HANDLE OpenNative(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags) {
    win32::CancellableCall cancellable;
    return CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// Owners as numbers: the index (from 1) of their security identifier among those met so far. The
// running user's identifiers, the token's user and the owner it gives new files (Administrators,
// for an elevated run), come first and share one number.
struct Owners {
    std::vector<std::vector<uint8_t>> identifiers;
    std::vector<uint32_t> numbers;
    uint32_t unread = 0;
};
Owners& KnownOwners() {  // as long-lived as the table of open files
    static auto* owners = new Owners();
    return *owners;
}
constexpr uint32_t kUnreadOwner = 0x80000000;  // and up: an owner that could not be read

uint32_t Number(PSID sid, uint32_t number) {
    std::vector<std::vector<uint8_t>>& ownerIdentifiers = KnownOwners().identifiers;
    std::vector<uint32_t>& ownerNumbers = KnownOwners().numbers;
    auto* bytes = static_cast<const uint8_t*>(sid);
    DWORD length = GetLengthSid(sid);
    for (size_t i = 0; i < ownerIdentifiers.size(); ++i) {
        if (ownerIdentifiers[i].size() == length &&
            std::memcmp(ownerIdentifiers[i].data(), bytes, length) == 0) {
            return ownerNumbers[i];
        }
    }
    if (number == 0) number = static_cast<uint32_t>(ownerIdentifiers.size()) + 1;
    ownerIdentifiers.emplace_back(bytes, bytes + length);
    ownerNumbers.push_back(number);
    return number;
}

constexpr uint32_t kRunningUser = 1;

void NoteRunningUser() {
    std::vector<std::vector<uint8_t>>& ownerIdentifiers = KnownOwners().identifiers;
    std::vector<uint32_t>& ownerNumbers = KnownOwners().numbers;
    if (!ownerIdentifiers.empty()) return;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        ownerIdentifiers.emplace_back();  // none: no owner is the running user
        ownerNumbers.push_back(kRunningUser);
        return;
    }
    alignas(8) uint8_t user[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
    alignas(8) uint8_t owner[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_OWNER)];
    DWORD length = 0;
    if (GetTokenInformation(token, TokenUser, user, sizeof user, &length)) {
        Number(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, kRunningUser);
    }
    if (GetTokenInformation(token, TokenOwner, owner, sizeof owner, &length)) {
        Number(reinterpret_cast<TOKEN_OWNER*>(owner)->Owner, kRunningUser);
    }
    CloseHandle(token);
    if (ownerIdentifiers.empty()) {
        ownerIdentifiers.emplace_back();
        ownerNumbers.push_back(kRunningUser);
    }
}

uint32_t OwnerOf(HANDLE native) {
    NoteRunningUser();
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(native, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return kUnreadOwner + KnownOwners().unread++;
    }
    uint32_t number = owner != nullptr && IsValidSid(owner) ? Number(owner, 0)
                                                            : kUnreadOwner + KnownOwners().unread++;
    LocalFree(descriptor);
    return number;
}

bool IsLinkTag(DWORD tag) {
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// The reparse tag of what is open, 0 when it is no reparse point.
DWORD ReparseTag(HANDLE native) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(native, FileAttributeTagInfo, &tag, sizeof tag)) return 0;
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? tag.ReparseTag : 0;
}

FileKind KindOfAttributes(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
}

// The read-only attribute is the one mode bit Windows has.
uint32_t PermissionsOf(DWORD attributes) {
    uint32_t permissions = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) permissions |= 0111;
    return permissions;
}

// FILE_ID_INFO and its class, which the headers declare only for Windows 8 and later, the first
// to answer for them; an older one fails the call.
struct FileIdentity {
    ULONGLONG volumeSerialNumber;
    BYTE fileId[16];
};
constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

// The volume and the file's number on it, what tells one file from another: the 128-bit number
// where Windows has it (ReFS needs all of it), the 64-bit one before Windows 8.
void IdentityOf(HANDLE native, FileInfo& info) {
    BY_HANDLE_FILE_INFORMATION named{};
    if (GetFileInformationByHandle(native, &named)) info.links = named.nNumberOfLinks;
    FileIdentity id{};
    if (GetFileInformationByHandleEx(native, kFileIdInfo, &id, sizeof id)) {
        uint64_t low = 0, high = 0;
        std::memcpy(&low, id.fileId, sizeof low);
        std::memcpy(&high, id.fileId + sizeof low, sizeof high);
        info.device = id.volumeSerialNumber;
        info.inode = low ^ high;
        return;
    }
    BY_HANDLE_FILE_INFORMATION file{};
    if (GetFileInformationByHandle(native, &file)) {
        info.device = file.dwVolumeSerialNumber;
        info.inode = (static_cast<uint64_t>(file.nFileIndexHigh) << 32) | file.nFileIndexLow;
    }
}

// What is open: a file or directory on a disk, a device (NUL, the console) or a pipe.
int InfoOfNative(HANDLE native, FileInfo& info) {
    info = FileInfo{};
    DWORD type = GetFileType(native);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return LastErrno();
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        info.kind = type == FILE_TYPE_CHAR ? FileKind::CharacterDevice : FileKind::Pipe;
        info.permissions = 0666;
        return 0;
    }
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(native, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(native, FileStandardInfo, &standard, sizeof standard)) {
        return LastErrno();
    }
    info.kind = KindOfAttributes(basic.FileAttributes);
    info.size = standard.EndOfFile.QuadPart;
    info.permissions = PermissionsOf(basic.FileAttributes);
    IdentityOf(native, info);
    return 0;
}

// What is at a path (a link followed or not) when the path's attributes do not tell it all.
int InfoOfOpened(const std::string& path, bool followLinks, bool withOwner, FileInfo& info) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE native = OpenNative(path, FILE_READ_ATTRIBUTES | (withOwner ? READ_CONTROL : 0),
                               kShareAll, OPEN_EXISTING, flags);
    if (native == INVALID_HANDLE_VALUE && withOwner) {  // no right to read the owner
        native = OpenNative(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, flags);
    }
    if (native == INVALID_HANDLE_VALUE) return LastErrno();
    int error = InfoOfNative(native, info);
    if (error == 0 && !followLinks && IsLinkTag(ReparseTag(native))) info.kind = FileKind::Link;
    if (error == 0 && withOwner) info.owner = OwnerOf(native);
    CloseHandle(native);
    return error;
}

int Position(HANDLE native, int64_t& position) {
    LARGE_INTEGER zero{}, here{};
    if (!SetFilePointerEx(native, zero, &here, FILE_CURRENT)) return LastErrno();
    position = here.QuadPart;
    return 0;
}

int MoveTo(HANDLE native, int64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    return SetFilePointerEx(native, to, nullptr, FILE_BEGIN) ? 0 : LastErrno();
}

// One ReadFile; nothing read at the end of a file or of a pipe whose writer has gone. A read that
// the keyboard break's handler cancelled is EINTR (win32_errors.cpp).
int ReadOnce(HANDLE native, void* buffer, size_t size, size_t& got) {
    got = 0;
    DWORD read = 0;
    win32::CancellableCall cancellable;
    if (!ReadFile(native, buffer, static_cast<DWORD>(size < kMostAtOnce ? size : kMostAtOnce),
                  &read, nullptr)) {
        DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
        return win32::ErrnoOf(error);
    }
    got = read;
    return 0;
}

int ReadUntilFull(HANDLE native, void* buffer, size_t size, size_t& got) {
    got = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (got < size) {
        if (got > 0 && BreakRequested()) return EINTR;  // a long read stops between its pieces
        size_t n = 0;
        if (int error = ReadOnce(native, bytes + got, size - got, n)) return error;
        if (n == 0) break;
        got += n;
    }
    return 0;
}

bool NameTaken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// A replacing rename refused as access denied: Windows says so too of a target that another
// program holds open without sharing its deletion. Asking for the right to delete it, with
// everything shared, tells a holder (a sharing violation) from a want of rights.
DWORD WhyRenameDenied(const std::wstring& to) {
    HANDLE target = CreateFileW(to.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target != INVALID_HANDLE_VALUE) {
        CloseHandle(target);
        return ERROR_ACCESS_DENIED;
    }
    DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION ? error : ERROR_ACCESS_DENIED;
}

// The attributes a replaced file passes on to the one that takes its name; the read-only one
// goes with the mode (SetPermissions).
constexpr DWORD kPassedOn = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Gives from the hidden, system and archive attributes of an existing to, which MoveFileExW
// does not carry over.
void PassOnAttributes(const std::wstring& from, const std::wstring& to) {
    DWORD old = GetFileAttributesW(to.c_str());
    DWORD now = GetFileAttributesW(from.c_str());
    if (old == INVALID_FILE_ATTRIBUTES || now == INVALID_FILE_ATTRIBUTES) return;
    DWORD passed = (now & ~kPassedOn) | (old & kPassedOn);
    // Set even when they seem the same: wine shows a name with a leading dot as hidden, which the
    // new name would not be.
    SetFileAttributesW(from.c_str(), passed == 0 ? FILE_ATTRIBUTE_NORMAL : passed);
}

// The byte that Lock takes: past the end of any file the program writes, so that taking it keeps
// no reader from the data.
constexpr DWORD kLockOffsetHigh = 0x40000000;

int OpenFileAt(const std::string& path, OpenMode mode, bool noFollow, Handle& handle) {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    // A directory opens to be read, as on POSIX, for the caller's test of what it opened.
    DWORD flags = FILE_ATTRIBUTE_NORMAL | (mode == OpenMode::Read ? FILE_FLAG_BACKUP_SEMANTICS : 0);
    switch (mode) {
        case OpenMode::Read:
            break;
        case OpenMode::Write:
            access = GENERIC_WRITE;
            break;
        case OpenMode::Append:
            access = GENERIC_READ | GENERIC_WRITE;
            break;
        case OpenMode::CreateAppend:
            access = GENERIC_READ | GENERIC_WRITE;
            disposition = CREATE_NEW;
            break;
    }
    HANDLE native = OpenNative(path, access, kShareAll, disposition,
                               flags | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0));
    if (native == INVALID_HANDLE_VALUE) return LastErrno();
    if (noFollow) {
        DWORD tag = ReparseTag(native);
        if (IsLinkTag(tag)) {
            CloseHandle(native);
            return ELOOP;
        }
        if (tag != 0) {  // a cloud drive's file, say: opened as what it stands for
            CloseHandle(native);
            native = OpenNative(path, access, kShareAll, disposition, flags);
            if (native == INVALID_HANDLE_VALUE) return LastErrno();
        }
    }
    OpenFile file;
    file.native = native;
    file.path = path;
    file.append = mode == OpenMode::Append || mode == OpenMode::CreateAppend;
    handle = Adopt(std::move(file));
    return 0;
}

int HoldDirectory(const std::string& path, bool pinned, Handle& handle) {
    OpenFile directory;
    directory.directory = true;
    directory.path = FullPath(path);
    if (pinned) {
        // Listing access, shared for reading and writing but not for deleting: the directory
        // stays where it is, under its name, while it is held.
        directory.native = OpenNative(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
        if (directory.native == INVALID_HANDLE_VALUE) return LastErrno();
    }
    FileInfo info;
    int error =
        pinned ? InfoOfNative(directory.native, info) : ProbePath(directory.path, true, info);
    if (error == 0 && info.kind != FileKind::Directory) error = ENOTDIR;
    if (error != 0) {
        if (directory.native != INVALID_HANDLE_VALUE) CloseHandle(directory.native);
        return error;
    }
    handle = Adopt(std::move(directory));
    return 0;
}

}  // namespace

uint64_t native::UniqueSeed() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
           static_cast<uint64_t>(counter.QuadPart) ^ 0x9E3779B97F4A7C15ULL;
}

int Open(const std::string& path, OpenMode mode, Handle& handle) {
    if (int injected = InjectedFault(OpenOrCreate(mode), path)) return injected;
    return OpenFileAt(path, mode, false, handle);
}

int OpenSearchDirectory(const std::string& path, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, path)) return injected;
    return HoldDirectory(path, false, handle);
}

int OpenForReadingIn(Handle directory, const std::string& name, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, directory, name)) return injected;
    std::string path = PathIn(directory, name);
    if (path.empty()) return EBADF;
    return OpenFileAt(path, OpenMode::Read, false, handle);
}

int OpenDirectory(Handle base, const std::string& path, Handle& handle) {
    if (int injected = InjectedFault(FileOp::Open, base, path)) return injected;
    if (base == kNoHandle || IsAbsolute(path)) return HoldDirectory(path, true, handle);
    std::string within = PathIn(base, path);
    if (within.empty()) return EBADF;
    return HoldDirectory(within, true, handle);
}

int OpenIn(Handle directory, const std::string& name, OpenMode mode, Handle& handle) {
    if (int injected = InjectedFault(OpenOrCreate(mode), directory, name)) return injected;
    std::string path = PathIn(directory, name);
    if (path.empty()) return EBADF;
    return OpenFileAt(path, mode, true, handle);
}

int CreateUnnamed(Handle directory, uint32_t, Handle&) {
    if (int injected = InjectedFault(FileOp::Create, directory, ".")) return injected;
    return EOPNOTSUPP;
}

int CreateUniqueIn(Handle directory, const std::string& prefix, uint32_t permissions,
                   Handle& handle, std::string& name) {
    if (int injected = InjectedFault(FileOp::Create, directory, prefix)) return injected;
    std::string in = PathIn(directory, ".");
    if (in.empty()) return EBADF;
    DWORD attributes = (permissions & 0222) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    for (int attempt = 0; attempt < native::kUniqueAttempts; ++attempt) {
        std::string candidate = prefix + native::UniqueEnding();
        std::string path = Joined(in, candidate);
        HANDLE native = OpenNative(path, GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_NEW,
                                   attributes | FILE_FLAG_OPEN_REPARSE_POINT);
        if (native != INVALID_HANDLE_VALUE) {
            OpenFile file;
            file.native = native;
            file.path = path;
            handle = Adopt(std::move(file));
            name = candidate;
            return 0;
        }
        if (!NameTaken(GetLastError())) return LastErrno();
    }
    return EEXIST;
}

int native::LinkIn(Handle file, Handle directory, const std::string& name) {
    const OpenFile* entry = Entry(file);
    std::string path = PathIn(directory, name);
    if (entry == nullptr || entry->directory || path.empty()) return EBADF;
    if (CreateHardLinkW(WidePath(path).c_str(), WidePath(entry->path).c_str(), nullptr)) return 0;
    return LastErrno();
}

int RenameIn(Handle directory, const std::string& from, const std::string& to) {
    if (int injected = InjectedFault(FileOp::Rename, directory, to)) return injected;
    std::string fromPath = PathIn(directory, from);
    std::string toPath = PathIn(directory, to);
    if (fromPath.empty() || toPath.empty()) return EBADF;
    std::wstring wideFrom = WidePath(fromPath);
    std::wstring wideTo = WidePath(toPath);
    PassOnAttributes(wideFrom, wideTo);
    // Tried once, as every other call: a holder is reported at once, and the next run tries again.
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) error = WhyRenameDenied(wideTo);
    return win32::ErrnoOf(error);
}

int RenameNewIn(Handle directory, const std::string& from, const std::string& to) {
    if (int injected = InjectedFault(FileOp::Rename, directory, to)) return injected;
    std::string fromPath = PathIn(directory, from);
    std::string toPath = PathIn(directory, to);
    if (fromPath.empty() || toPath.empty()) return EBADF;
    // Without MOVEFILE_REPLACE_EXISTING a name that is taken is ERROR_ALREADY_EXISTS.
    if (MoveFileExW(WidePath(fromPath).c_str(), WidePath(toPath).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    return LastErrno();
}

int SetPermissions(Handle handle, uint32_t permissions) {
    if (int injected = InjectedFault(FileOp::Permissions, handle)) return injected;
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(native, FileBasicInfo, &basic, sizeof basic)) {
        return LastErrno();
    }
    DWORD attributes = basic.FileAttributes;
    if ((permissions & 0222) == 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    } else {
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    }
    if (attributes == basic.FileAttributes) return 0;
    FILE_BASIC_INFO changed{};  // times left as they are (zero)
    changed.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return SetFileInformationByHandle(native, FileBasicInfo, &changed, sizeof changed)
               ? 0
               : LastErrno();
}

int SetOwner(Handle handle, uint32_t, uint32_t) {
    if (int injected = InjectedFault(FileOp::Permissions, handle)) return injected;
    return EPERM;
}

int CopyAttributes(Handle, Handle to) {
    if (int injected = InjectedFault(FileOp::Permissions, to)) return injected;
    return EOPNOTSUPP;
}

int Lock(Handle handle, int waitMilliseconds) {
    if (int injected = InjectedFault(FileOp::Lock, handle)) return injected;
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    constexpr int kStep = 10;
    for (int waited = 0;; waited += kStep) {
        OVERLAPPED at{};
        at.OffsetHigh = kLockOffsetHigh;
        if (LockFileEx(native, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            return 0;
        }
        DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            return win32::ErrnoOf(error);
        }
        if (BreakRequested()) return EINTR;
        if (waited >= waitMilliseconds) return EWOULDBLOCK;
        Sleep(kStep);
    }
}

int Stat(Handle handle, FileInfo& info) {
    if (int injected = InjectedFault(FileOp::Size, handle)) return injected;
    const OpenFile* entry = Entry(handle);
    if (entry == nullptr) return EBADF;
    if (entry->native == INVALID_HANDLE_VALUE) return ProbePath(entry->path, true, info);
    return InfoOfNative(entry->native, info);
}

// Leaves the position where it was, as ftruncate does.
int Truncate(Handle handle, int64_t length) {
    if (int injected = InjectedFault(FileOp::Size, handle)) return injected;
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(native, FileEndOfFileInfo, &end, sizeof end) ? 0
                                                                                   : LastErrno();
}

int ReadSome(Handle handle, void* buffer, size_t size, size_t& got) {
    if (int refused = BeforeRead(handle, got)) return refused;
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    return ReadOnce(native, buffer, size, got);
}

int ReadFull(Handle handle, void* buffer, size_t size, size_t& got) {
    if (int refused = BeforeRead(handle, got)) return refused;
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    return ReadUntilFull(native, buffer, size, got);
}

// Windows reads at an offset by moving the file's position: it is put back afterwards.
int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got) {
    if (int refused = BeforeRead(handle, got)) return refused;
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    int64_t position = 0;
    if (int error = Position(native, position)) return error;
    int error = MoveTo(native, offset);
    if (error == 0) error = ReadUntilFull(native, buffer, size, got);
    int back = MoveTo(native, position);
    return error != 0 ? error : back;
}

// The cache manager reads ahead of a file read from its start by itself.
void AskToReadAhead(Handle) {}

int Seek(Handle handle, int64_t offset) {
    if (int injected = InjectedFault(FileOp::Seek, handle)) return injected;
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    return MoveTo(native, offset);
}

// A file opened for appending is written at its end, wherever its position is, each piece at
// the end as it is then (an offset of all ones), as O_APPEND writes on POSIX.
int WriteAll(Handle handle, const void* data, size_t size, WriteKind kind) {
    bool endsShort = false;
    if (int injected = BeforeWrite(handle, kind, size, endsShort)) return injected;
    const OpenFile* entry = Entry(handle);
    if (entry == nullptr || entry->native == INVALID_HANDLE_VALUE) return EBADF;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        size_t chunk = size - done < kMostAtOnce ? size - done : kMostAtOnce;
        DWORD written = 0;
        OVERLAPPED atEnd{};
        atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
        win32::CancellableCall cancellable;
        if (!WriteFile(entry->native, bytes + done, static_cast<DWORD>(chunk), &written,
                       entry->append ? &atEnd : nullptr)) {
            return LastErrno();
        }
        if (written == 0) return EIO;  // no progress, and none to come
        done += written;
    }
    return endsShort ? ENOSPC : 0;
}

int Sync(Handle handle) {
    if (int injected = InjectedFault(FileOp::Flush, handle)) return injected;
    const OpenFile* entry = Entry(handle);
    if (entry == nullptr) return EBADF;
    if (entry->directory || entry->native == INVALID_HANDLE_VALUE) return EINVAL;
    if (GetFileType(entry->native) != FILE_TYPE_DISK) return EINVAL;
    win32::CancellableCall cancellable;
    return FlushFileBuffers(entry->native) ? 0 : LastErrno();
}

namespace {

int CloseAndForget(Handle& handle) {
    const OpenFile* entry = Entry(handle);
    if (entry == nullptr) {
        handle = kNoHandle;
        return EBADF;
    }
    int error = 0;
    if (entry->native != INVALID_HANDLE_VALUE && !CloseHandle(entry->native)) error = LastErrno();
    Forget(handle);
    return error;
}

}  // namespace

// A close that fails on purpose still gives the file back, as a host's failed close does; the
// switch is asked first, while the handle still names its file.
int Close(Handle& handle) {
    int injected = InjectedFault(FileOp::Close, handle);
    int closed = CloseAndForget(handle);
    return injected != 0 ? injected : closed;
}

namespace {

// OpenListing without the switch, for the clean-up's listing (ListIn).
int StartListing(const std::string& path, Handle& listing) {
    std::string pattern = path;
    if (!pattern.empty() && !IsSeparator(pattern.back())) pattern += '\\';
    pattern += '*';
    OpenFile file;
    file.path = path;
    WIN32_FIND_DATAW entry{};
    file.find = FindFirstFileExW(WidePath(pattern).c_str(), FindExInfoBasic, &entry,
                                 FindExSearchNameMatch, nullptr, 0);
    if (file.find == INVALID_HANDLE_VALUE) {
        // What the failure means depends on what the path is; Windows versions and wine differ.
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
        if (error != ERROR_FILE_NOT_FOUND) return win32::ErrnoOf(error);
    } else {
        file.pending = win32::Utf8(entry.cFileName);
    }
    // A bare root has no names at all: its listing is at its end from the start.
    file.listing = true;
    listing = Adopt(std::move(file));
    return 0;
}

}  // namespace

int OpenListing(const std::string& path, Handle& listing) {
    if (int injected = InjectedFault(FileOp::List, path)) return injected;
    return StartListing(path, listing);
}

int ReadListing(Handle listing, std::string& names) {
    names.clear();
    OpenFile* file = Entry(listing);
    if (file == nullptr || !file->listing) return EBADF;
    while (file->find != INVALID_HANDLE_VALUE && names.size() < native::kListingPart) {
        if (file->pending != "." && file->pending != "..") {
            names += file->pending;
            names += '\0';
        }
        WIN32_FIND_DATAW entry{};
        if (FindNextFileW(file->find, &entry)) {
            file->pending = win32::Utf8(entry.cFileName);
            continue;
        }
        DWORD error = GetLastError();
        FindClose(file->find);
        file->find = INVALID_HANDLE_VALUE;
        if (error != ERROR_NO_MORE_FILES) return win32::ErrnoOf(error);
    }
    return 0;
}

void CloseListing(Handle& listing) {
    const OpenFile* file = Entry(listing);
    if (file != nullptr && file->find != INVALID_HANDLE_VALUE) FindClose(file->find);
    Forget(listing);
}

void LetGo(Handle& handle) {
    HANDLE native = INVALID_HANDLE_VALUE;
    if (Lookup(handle, native)) CloseHandle(native);
    CloseListing(handle);
}

int ProbePath(const std::string& path, bool followLinks, FileInfo& info) {
    info = FileInfo{};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
        DWORD error = GetLastError();
        // A device (NUL) or a file in use with no attributes to give: asked of it opened.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return win32::ErrnoOf(error);
        }
        return InfoOfOpened(path, followLinks, false, info);
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return InfoOfOpened(path, followLinks, false, info);
    }
    info.kind = KindOfAttributes(data.dwFileAttributes);
    info.size =
        static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    info.permissions = PermissionsOf(data.dwFileAttributes);
    return 0;
}

int ProbeIn(Handle directory, const std::string& name, FileInfo& info) {
    std::string path = PathIn(directory, name);
    if (path.empty()) return EBADF;
    return InfoOfOpened(path, false, true, info);
}

int ReadLinkIn(Handle directory, const std::string& name, std::string& target) {
    std::string path = PathIn(directory, name);
    if (path.empty()) return EBADF;
    HANDLE native = OpenNative(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (native == INVALID_HANDLE_VALUE) return LastErrno();
    std::vector<uint8_t> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    BOOL read = DeviceIoControl(native, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                static_cast<DWORD>(data.size()), &got, nullptr);
    int error = read ? 0 : LastErrno();
    CloseHandle(native);
    if (error != 0) return error;
    data.resize(got);
    return win32::LinkTargetOf(data, target) ? 0 : EINVAL;
}

int ListIn(Handle directory, std::vector<std::string>& names) {
    names.clear();
    std::string path = PathIn(directory, ".");
    if (path.empty()) return EBADF;
    Handle listing = kNoHandle;
    if (int error = StartListing(path, listing)) return error;
    std::string text;
    int error = 0;
    do {
        error = ReadListing(listing, text);
        native::AppendNames(text, names);
    } while (error == 0 && !text.empty());
    CloseListing(listing);
    return error;
}

// The read-only attribute is what refuses a write to a file; a folder's attribute refuses none.
int MayWriteIn(Handle directory, const std::string& name) {
    std::string path = PathIn(directory, name);
    if (path.empty()) return EBADF;
    DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
    bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return !folder && (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
}

// Windows takes no step of a path alone (output_target.cpp): no handle opens a name by itself,
// and no link of the host's leads to what has no path.
bool TakesSteps() {
    return false;
}

int StepIn(Handle, const std::string&, Handle&, FileInfo&) {
    return EOPNOTSUPP;
}

int ReopenDirectory(Handle, Handle&) {
    return EOPNOTSUPP;
}

int OpenListingIn(Handle, const std::string&, Handle&) {
    return EOPNOTSUPP;
}

int ProbeFollowingIn(Handle, const std::string&, FileInfo&) {
    return EOPNOTSUPP;
}

// A read-only file goes too, as unlink takes it on POSIX.
int RemoveIn(Handle directory, const std::string& name) {
    std::string path = PathIn(directory, name);
    if (path.empty()) return EBADF;
    std::wstring wide = WidePath(path);
    if (DeleteFileW(wide.c_str())) return 0;
    DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        SetFileAttributesW(wide.c_str(),
                           attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
        if (DeleteFileW(wide.c_str())) return 0;
        error = GetLastError();
    }
    return win32::ErrnoOf(error);
}

int WouldBlock(Handle) {
    return 0;
}

uint32_t RunningUser() {
    NoteRunningUser();
    return kRunningUser;
}

int WorkingDirectory(std::string& path) {
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return LastErrno();
    std::wstring directory(length, L'\0');
    length = GetCurrentDirectoryW(length, directory.data());
    if (length == 0 || length >= directory.size()) return LastErrno();
    directory.resize(length);
    path = win32::Utf8(directory);
    return 0;
}

}  // namespace host::file_io

namespace host {

// The full path the handle was opened by: what the fault switch's record names.
std::string HandlePath(file_io::Handle handle) {
    if (const file_io::OpenFile* entry = file_io::Entry(handle)) {
        return file_io::FullPath(entry->path);
    }
    return "fd:" + std::to_string(handle);
}

}  // namespace host
