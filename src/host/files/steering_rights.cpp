/*
 * Both functions act only in a run as root: another account's file makes the run switch to that
 * account, while root's own must not be writable by group or others. After a switch neither does
 * anything more.
 */
#include "host/files/steering_rights.h"

#include "host/files/failure_note.h"
#include "host/files/walk_rule.h"
#include "host/os/account.h"
#include "host/os/host_reason.h"
#include "host/os/run_codes.h"

namespace host {

namespace {

constexpr uint32_t kWritableByOthers = 0022;

}  // namespace

int TakeRightsOfSteeringFile(const file_io::FileInfo& info, const std::string& hostPath) {
    if (file_io::RunningUser() != kRootOwner || info.owner == kRootOwner) return 0;
    if (int error = account::BecomeAccount(info.owner, info.group)) {
        return NoteFailure(kAccessDenied, "", "", hostPath,
                           "cannot take the rights of its owner, " + OwnerText(info.owner) +
                               ", which a run as root must: " + HostReason(error));
    }
    return 0;
}

int CheckConfigurationOwner(const file_io::FileInfo& info, const std::string& hostPath) {
    if (file_io::RunningUser() != kRootOwner || info.owner != kRootOwner) return 0;
    // Mode 0664 leaves 0020 here and is refused; 0644 leaves 0 and passes.
    if ((info.permissions & kWritableByOthers) == 0) return 0;
    return NoteFailure(kAccessDenied, "", "", hostPath,
                       "root's, but it may be written by its group or by others, so a run as "
                       "root does not take it (chmod go-w)");
}

}  // namespace host
