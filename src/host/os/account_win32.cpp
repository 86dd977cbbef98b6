// Windows has no root whose rights a run gives up: the run is always its own user's
// (file_io_win32.cpp), and never asks to become another.
#include <cerrno>

#include "host/os/account.h"

namespace host::account {

int BecomeAccount(uint32_t, uint32_t) {
    return EPERM;
}

}  // namespace host::account
