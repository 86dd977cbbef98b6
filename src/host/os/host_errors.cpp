#include "host/os/host_errors.h"

#include <cerrno>

#include "host/os/run_codes.h"

namespace host {

namespace {

// Meanings shared by every kind of operation; 0 when the error has none of them.
int CommonCode(int error) {
    switch (error) {
        case EINTR:  // the system calls give it only for a keyboard break (file_io.h)
            return kKeyboardBreak;
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kPathNotFound;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        case ENOMEM:  // the host ran out of memory for the call, as the program may for its own
            return kHeapOverflow;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EBUSY:  // on Windows: another program holds the file open
        case ETXTBSY:
            return kAccessDenied;
        case EBADF:
            return kInvalidHandle;
        case EROFS:
            return kWriteProtected;
        case ENOSPC:
#ifdef EDQUOT  // not every host has disk quotas
        case EDQUOT:
#endif
        case EFBIG:
            return kDiskWriteError;
        default:
            return 0;
    }
}

int CodeOr(int error, int fallback) {
    int code = CommonCode(error);
    return code != 0 ? code : fallback;
}

}  // namespace

int OpenErrorCode(int error) {
    return CodeOr(error, kAccessDenied);
}
int ReadErrorCode(int error) {
    return CodeOr(error, kDiskReadError);
}
int WriteErrorCode(int error) {
    return CodeOr(error, kDiskWriteError);
}

int RenameErrorCode(int error) {
    if (error == EXDEV) return kRenameAcrossDrives;
    return CodeOr(error, kAccessDenied);
}

}  // namespace host
