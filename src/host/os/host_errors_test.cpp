#include "host/os/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The run-time error codes are the program's exit codes: written out, not by their names.
TEST(HostErrors, ErrnoValuesBecomeRunErrorCodesByOperation) {
    struct ErrnoCase {
        int error;
        int open, read, write, rename;
    };
    const ErrnoCase cases[] = {
        {ENOENT, 2, 2, 2, 2},
        {ENOTDIR, 3, 3, 3, 3},
        {ENAMETOOLONG, 3, 3, 3, 3},
        {ELOOP, 3, 3, 3, 3},
        {EMFILE, 4, 4, 4, 4},
        {ENFILE, 4, 4, 4, 4},
        {EACCES, 5, 5, 5, 5},
        {EPERM, 5, 5, 5, 5},
        {EISDIR, 5, 5, 5, 5},
        {ETXTBSY, 5, 5, 5, 5},
        {EBADF, 6, 6, 6, 6},
        {ENOSPC, 101, 101, 101, 101},
#ifdef EDQUOT  // not every host has disk quotas
        {EDQUOT, 101, 101, 101, 101},
#endif
        {EFBIG, 101, 101, 101, 101},
        {EROFS, 150, 150, 150, 150},
        // The host out of memory for the call, as the program may be for its own.
        {ENOMEM, 203, 203, 203, 203},
        // A call stopped by a keyboard break is no run-time error but the break's end of the run.
        {EINTR, -1, -1, -1, -1},
        // No meaning of their own: each kind of operation's own failure.
        {EXDEV, 5, 100, 101, 17},
        {EIO, 5, 100, 101, 5},
        {EEXIST, 5, 100, 101, 5},
        {EINVAL, 5, 100, 101, 5},
    };
    for (const ErrnoCase& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(host::OpenErrorCode(c.error), c.open);
        EXPECT_EQ(host::ReadErrorCode(c.error), c.read);
        EXPECT_EQ(host::WriteErrorCode(c.error), c.write);
        EXPECT_EQ(host::RenameErrorCode(c.error), c.rename);
    }
}

}  // namespace
