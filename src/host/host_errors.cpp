/*
 * Turns errno values into run-time error codes: one shared table is asked first, and each kind of
 * operation supplies the code for errors it lacks.
 */
#include "host/host_errors.h"

#include <cerrno>

namespace host {

namespace {

// Meanings shared by every kind of operation; 0 when the error has none of them.
int CommonCode(int error) {
    switch (error) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
            return 5;
        case EBADF:
            return 6;
        case EROFS:
            return 150;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return 101;
        default:
            return 0;
    }
}

// Zero is not in the table, so a success passed in comes back as the fallback (OpenErrorCode(0) is
// 5); test for failure first.
int CodeOr(int error, int fallback) {
    int code = CommonCode(error);
    return code != 0 ? code : fallback;
}

}  // namespace

int OpenErrorCode(int error) {
    return CodeOr(error, 5);
}
int ReadErrorCode(int error) {
    return CodeOr(error, 100);
}
int WriteErrorCode(int error) {
    return CodeOr(error, 101);
}

int RenameErrorCode(int error) {
    // Not in the shared table: without this line a rename across file systems would come out as 5,
    // access denied.
    if (error == EXDEV) return 17;
    return CodeOr(error, 5);
}

}  // namespace host
