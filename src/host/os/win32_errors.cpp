#include "host/os/win32_errors.h"

#include <windows.h>

#include <cerrno>

namespace host::win32 {

namespace {

constexpr unsigned long kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED; not in mingw-w64

}  // namespace

int ErrnoOf(unsigned long error) {
    switch (error) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_INVALID_NAME:  // no file has such a name; a POSIX host would find none either
            return ENOENT;
        // A directory on the way is missing or is no directory: DOS's "path not found". Where a
        // caller takes ENOENT for a missing directory (CreateUnique), the call says so itself.
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_PATHNAME:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_CANT_RESOLVE_FILENAME:  // a loop of symbolic links
            return ELOOP;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_CANNOT_MAKE:
            return EACCES;
        // Another program has the file open, without sharing what was asked, or has it locked.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        // Windows has no EDQUOT; a quota is a full disk to the run, as it is on POSIX.
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case kDiskQuotaExceeded:
            return ENOSPC;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        case ERROR_NEGATIVE_SEEK:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        // Only the keyboard break's handler cancels a call (terminal_control_win32.cpp).
        case ERROR_OPERATION_ABORTED:
            return EINTR;
        case ERROR_NOT_A_REPARSE_POINT:  // what readlink says of a name that is no link
            return EINVAL;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:  // asked of a file system that has no such thing (FAT)
            return EOPNOTSUPP;
        default:  // among them the disk's own failures: not ready, CRC, seek, read or write fault
            return EIO;
    }
}

int LastErrno() {
    return ErrnoOf(GetLastError());
}

}  // namespace host::win32
