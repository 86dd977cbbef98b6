// The file system calls on a Windows host, through the wide-character API (win32_text.h: paths
// are UTF-8 here, long ones go with the \\?\ prefix). Files are always binary, as no C runtime
// stands between the program and the file to turn LF into CR LF; they are opened for others to
// read, write and delete, as a POSIX host leaves them to the DOS emulator beside it, and are not
// inherited by programs the process starts. Failures are GetLastError's codes as errno values
// (win32_errors.h). Paths given back have "/" between their components.
#include <windows.h>

#include <cerrno>
#include <vector>

#include "host/file_io.h"
#include "host/file_io_native.h"
#include "host/handle_path.h"
#include "host/win32_errors.h"
#include "host/win32_text.h"

namespace host::file_io {

namespace {

using win32::LastErrno;
using win32::WidePath;

// The open files by handle number, the index of their entry. A free entry is taken again first,
// as a POSIX host gives out the lowest free descriptor.
struct OpenFile {
    HANDLE native = INVALID_HANDLE_VALUE;
    std::string path;  // as the file was opened by, for the fault switch's record
};
std::vector<OpenFile> openFiles;

bool Lookup(Handle handle, HANDLE& native) {
    if (handle < 0 || static_cast<size_t>(handle) >= openFiles.size()) return false;
    native = openFiles[static_cast<size_t>(handle)].native;
    return native != INVALID_HANDLE_VALUE;
}

Handle Adopt(HANDLE native, const std::string& path) {
    size_t index = 0;
    while (index < openFiles.size() && openFiles[index].native != INVALID_HANDLE_VALUE) ++index;
    if (index == openFiles.size()) openFiles.emplace_back();
    openFiles[index] = OpenFile{native, path};
    return static_cast<Handle>(index);
}

void Forget(Handle& handle) {
    if (handle >= 0 && static_cast<size_t>(handle) < openFiles.size()) {
        openFiles[static_cast<size_t>(handle)] = OpenFile{};
    }
    handle = kNoHandle;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take at most a DWORD's worth at once.
constexpr size_t kMostAtOnce = size_t{1} << 30;

HANDLE OpenNative(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
    return CreateFileW(WidePath(path).c_str(), access, kShareAll, nullptr, disposition, flags,
                       nullptr);
}

FileInfo InfoOf(DWORD attributes, DWORD sizeHigh, DWORD sizeLow) {
    FileInfo info;
    info.kind =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
    info.size = static_cast<int64_t>((static_cast<uint64_t>(sizeHigh) << 32) | sizeLow);
    // The read-only attribute is the one mode bit Windows has.
    info.permissions = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    if (info.kind == FileKind::Directory) info.permissions |= 0111;
    return info;
}

// Attributes and size only: GetFileInformationByHandle would also ask for the volume's serial
// number, which costs a round trip to the volume's driver (wine's mount manager) every time.
int InfoOfNative(HANDLE native, FileInfo& info) {
    DWORD type = GetFileType(native);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return LastErrno();
    if (type != FILE_TYPE_DISK) {  // a device or a pipe
        info = FileInfo{FileKind::Other, 0, 0666};
        return 0;
    }
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(native, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(native, FileStandardInfo, &standard, sizeof standard)) {
        return LastErrno();
    }
    auto size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
    info = InfoOf(basic.FileAttributes, static_cast<DWORD>(size >> 32), static_cast<DWORD>(size));
    return 0;
}

// What is at a path, a symbolic link at its end followed. The attributes tell it without opening
// the file, but for a link (a reparse point) and for what has none to give (a device).
int InfoOfPath(const std::string& path, FileInfo& info) {
    std::wstring wide = WidePath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            info = InfoOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow);
            return 0;
        }
    } else if (DWORD error = GetLastError();
               error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return win32::ErrnoOf(error);
    }
    HANDLE native = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (native == INVALID_HANDLE_VALUE) return LastErrno();
    int error = InfoOfNative(native, info);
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

// One ReadFile; nothing read at the end of a file or of a pipe whose writer has gone.
int ReadOnce(HANDLE native, void* buffer, size_t size, size_t& got) {
    got = 0;
    DWORD read = 0;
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
        size_t n = 0;
        if (int error = ReadOnce(native, bytes + got, size - got, n)) return error;
        if (n == 0) break;
        got += n;
    }
    return 0;
}

// A six-character ending for a new name: letters and digits, from a generator seeded by the
// process and the moment.
std::string UniqueEnding() {
    static uint64_t state = 0;
    if (state == 0) {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        state = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
                static_cast<uint64_t>(counter.QuadPart) ^ 0x9E3779B97F4A7C15ULL;
    }
    static constexpr char kCharacters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string ending;
    for (int i = 0; i < 6; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        ending += kCharacters[state % (sizeof kCharacters - 1)];
    }
    return ending;
}

// How long a rename waits for the target to be let go of by whoever holds it open (the BBS
// showing the bulletin to a caller), in milliseconds.
constexpr DWORD kRenameWait = 1000;

// Whether a failed rename may succeed in a moment: a sharing or lock violation, or access denied
// to a target that is neither read-only nor a directory (what an open target gives).
bool MayPass(DWORD error, const std::wstring& to) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    DWORD attributes = GetFileAttributesW(to.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

namespace native {

int Open(const std::string& path, OpenMode mode, Handle& handle) {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    switch (mode) {
        case OpenMode::Read:
            // A directory opens, as on POSIX, for the caller's test of what it opened.
            flags |= FILE_FLAG_BACKUP_SEMANTICS;
            break;
        case OpenMode::Update:
            access = GENERIC_READ | GENERIC_WRITE;
            break;
        case OpenMode::CreateNew:
            access = GENERIC_WRITE;
            disposition = CREATE_NEW;
            break;
        case OpenMode::Truncate:
            access = GENERIC_WRITE;
            disposition = TRUNCATE_EXISTING;
            break;
    }
    HANDLE native = OpenNative(path, access, disposition, flags);
    if (native == INVALID_HANDLE_VALUE) return LastErrno();
    handle = Adopt(native, path);
    return 0;
}

int CreateUnique(const std::string& prefix, Handle& handle, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + UniqueEnding();
        HANDLE native = OpenNative(name, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (native != INVALID_HANDLE_VALUE) {
            handle = Adopt(native, name);
            path = name;
            return 0;
        }
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        return error == ERROR_PATH_NOT_FOUND ? ENOENT : win32::ErrnoOf(error);
    }
    return EEXIST;
}

int SetPermissions(Handle handle, uint32_t permissions) {
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    std::wstring path = WidePath(openFiles[static_cast<size_t>(handle)].path);
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
    if ((permissions & 0222) == 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    } else {
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    }
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileAttributesW(path.c_str(), attributes) ? 0 : LastErrno();
}

int Stat(Handle handle, FileInfo& info) {
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    return InfoOfNative(native, info);
}

int StatPath(const std::string& path, FileInfo& info) {
    return InfoOfPath(path, info);
}

// Leaves the position where it was, as ftruncate does.
int Truncate(Handle handle, int64_t length) {
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    int64_t position = 0;
    if (int error = Position(native, position)) return error;
    int error = MoveTo(native, length);
    if (error == 0 && !SetEndOfFile(native)) error = LastErrno();
    int back = MoveTo(native, position);
    return error != 0 ? error : back;
}

int ReadSome(Handle handle, void* buffer, size_t size, size_t& got) {
    got = 0;
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    return ReadOnce(native, buffer, size, got);
}

int ReadFull(Handle handle, void* buffer, size_t size, size_t& got) {
    got = 0;
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    return ReadUntilFull(native, buffer, size, got);
}

// Windows reads at an offset by moving the file's position: it is put back afterwards.
int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got) {
    got = 0;
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    int64_t position = 0;
    if (int error = Position(native, position)) return error;
    int error = MoveTo(native, offset);
    if (error == 0) error = ReadUntilFull(native, buffer, size, got);
    int back = MoveTo(native, position);
    return error != 0 ? error : back;
}

int Seek(Handle handle, int64_t offset) {
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    return MoveTo(native, offset);
}

int WriteAll(Handle handle, const void* data, size_t size) {
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        size_t chunk = size - done < kMostAtOnce ? size - done : kMostAtOnce;
        DWORD written = 0;
        if (!WriteFile(native, bytes + done, static_cast<DWORD>(chunk), &written, nullptr)) {
            return LastErrno();
        }
        if (written == 0) return EIO;  // no progress, and none to come
        done += written;
    }
    return 0;
}

int Sync(Handle handle) {
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) return EBADF;
    return FlushFileBuffers(native) ? 0 : LastErrno();
}

int Close(Handle& handle) {
    HANDLE native = INVALID_HANDLE_VALUE;
    if (!Lookup(handle, native)) {
        handle = kNoHandle;
        return EBADF;
    }
    int error = CloseHandle(native) ? 0 : LastErrno();
    Forget(handle);
    return error;
}

// The target is replaced in one step, and on the disk before the call returns. While the BBS holds
// the old bulletin open (showing it to a caller) the rename is tried again for up to a second.
int Rename(const std::string& from, const std::string& to) {
    std::wstring wideFrom = WidePath(from);
    std::wstring wideTo = WidePath(to);
    DWORD waited = 0;
    for (DWORD pause = 20;; pause *= 2) {
        if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return 0;
        }
        DWORD error = GetLastError();
        if (waited >= kRenameWait || !MayPass(error, wideTo)) return win32::ErrnoOf(error);
        DWORD nap = pause < kRenameWait - waited ? pause : kRenameWait - waited;
        Sleep(nap);
        waited += nap;
    }
}

int ListDirectory(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    std::string pattern = path;
    if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
    pattern += '*';
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileExW(WidePath(pattern).c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        // What the failure means depends on what the path is; Windows versions and wine differ.
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
        return error == ERROR_FILE_NOT_FOUND ? 0 : win32::ErrnoOf(error);  // a bare root
    }
    do {
        std::string name = win32::Utf8(entry.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(find, &entry));
    DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES) {
        names.clear();
        return win32::ErrnoOf(error);
    }
    return 0;
}

}  // namespace native

uint32_t NewFilePermissions() {
    return 0666;
}

void LetGo(Handle& handle) {
    HANDLE native = INVALID_HANDLE_VALUE;
    if (Lookup(handle, native)) CloseHandle(native);
    Forget(handle);
}

// A read-only file goes too, as unlink takes it on POSIX.
int Remove(const std::string& path) {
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

int ProbePath(const std::string& path, bool followLinks, FileInfo& info) {
    if (followLinks) return InfoOfPath(path, info);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
        return LastErrno();
    }
    info = InfoOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) info.kind = FileKind::Other;
    return 0;
}

int RealPath(const std::string& path, std::string& real) {
    HANDLE native =
        OpenNative(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (native == INVALID_HANDLE_VALUE) return LastErrno();
    std::wstring final(MAX_PATH, L'\0');
    DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD length =
        GetFinalPathNameByHandleW(native, final.data(), static_cast<DWORD>(final.size()), flags);
    if (length >= final.size()) {
        final.assign(length, L'\0');
        length = GetFinalPathNameByHandleW(native, final.data(), length, flags);
    }
    int error = length == 0 || length >= final.size() ? LastErrno() : 0;
    CloseHandle(native);
    if (error != 0) return error;
    final.resize(length);
    real = win32::ProgramPath(final);
    return 0;
}

// Symbolic links are rare on Windows and their targets are Windows paths, which the callers
// would take for relative ones: a link is not read, and a name is replaced as it stands.
int ReadLink(const std::string&, std::string&) {
    return EINVAL;
}

}  // namespace host::file_io

namespace host {

std::string HandlePath(file_io::Handle handle) {
    if (handle >= 0 && static_cast<size_t>(handle) < file_io::openFiles.size() &&
        file_io::openFiles[static_cast<size_t>(handle)].native != INVALID_HANDLE_VALUE) {
        return file_io::openFiles[static_cast<size_t>(handle)].path;
    }
    return "fd:" + std::to_string(handle);
}

}  // namespace host
