// The host's reason for a failure, on Windows: the file layer gives Windows's failures as errno
// values (win32_errors.h), and the C runtime has words for few of them, so they are ours, in the
// words a Linux host uses: a failure line reads the same on both.
#include <algorithm>
#include <cerrno>
#include <iterator>

#include "host/os/host_reason.h"

namespace host {

namespace {

struct Reason {
    int error;
    const char* words;
};

constexpr Reason kReasons[] = {
    {ENOENT, "no such file or directory"},
    {ENOTDIR, "not a directory"},
    {EACCES, "permission denied"},
    {EPERM, "operation not permitted"},
    {EEXIST, "file exists"},
    {EISDIR, "is a directory"},
    {EMFILE, "too many open files"},
    {ENFILE, "too many open files in system"},
    {ENOSPC, "no space left on device"},
    {EROFS, "read-only file system"},
    {EIO, "input/output error"},
    {EBADF, "bad file descriptor"},
    {ENAMETOOLONG, "file name too long"},
    {ELOOP, "too many levels of symbolic links"},
    {EFBIG, "file too large"},
    {EINVAL, "invalid argument"},
    {EXDEV, "invalid cross-device link"},
    {EPIPE, "broken pipe"},
    {ENOMEM, "cannot allocate memory"},
    {EINTR, "interrupted system call"},
    {EOPNOTSUPP, "operation not supported"},
    {EWOULDBLOCK, "resource temporarily unavailable"},
    {EAGAIN, "resource temporarily unavailable"},
    {ENOTEMPTY, "directory not empty"},
    {ENXIO, "no such device or address"},
    {EBUSY, "another program holds the file open"},  // a sharing or lock refusal
    {ETXTBSY, "text file busy"},
    {ESPIPE, "illegal seek"},
    {ENOLCK, "no locks available"},
};

}  // namespace

std::string HostReason(int error) {
    const auto* found = std::find_if(std::begin(kReasons), std::end(kReasons),
                                     [&](const Reason& reason) { return reason.error == error; });
    return found == std::end(kReasons) ? "error " + std::to_string(error) : found->words;
}

}  // namespace host
