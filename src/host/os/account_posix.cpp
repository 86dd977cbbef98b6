// Taking an account's rights on a POSIX host, as login and cron do: groups first, then the group,
// then the user, after which none of root's can be taken back.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/os/account.h"

namespace host::account {

int BecomeAccount(uint32_t user, uint32_t group) {
    auto gid = static_cast<gid_t>(group);
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> text(16384);
    if (getpwuid_r(static_cast<uid_t>(user), &entry, text.data(), text.size(), &found) == 0 &&
        found != nullptr) {
        gid = found->pw_gid;
        if (initgroups(found->pw_name, gid) != 0) return errno;
    } else if (setgroups(1, &gid) != 0) {
        return errno;
    }
    if (setresgid(gid, gid, gid) != 0) return errno;
    if (setresuid(static_cast<uid_t>(user), static_cast<uid_t>(user), static_cast<uid_t>(user)) !=
        0) {
        return errno;
    }
    // Nothing of root's may be left to take back.
    if (setuid(0) == 0) return EPERM;
    return 0;
}

}  // namespace host::account
