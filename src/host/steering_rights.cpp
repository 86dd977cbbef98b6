/*
 * Two ownership checks that matter only to a run as root; for another user both return 0 at once.
 * Between them they split the files by owner: one gives up root's rights for a file that is not
 * root's, the other refuses a root-owned file that others could change.
 */
#include "host/steering_rights.h"

#include "host/account.h"
#include "host/failure_note.h"
#include "host/run_codes.h"
#include "host/walk_rule.h"

namespace host {

namespace {

// Octal mode bits, group write 020 and others' write 002: 0644 passes, 0664 is refused.
constexpr uint32_t kWritableByOthers = 0022;

}  // namespace

int TakeRightsOfSteeringFile(const file_io::FileInfo& info, const std::string& hostPath) {
    if (file_io::RunningUser() != kRootOwner || info.owner == kRootOwner) return 0;
    // A nonzero result is an error number, put into words by HostReason for the note.
    if (int error = account::BecomeAccount(info.owner, info.group)) {
        return NoteFailure(kAccessDenied, "", "", hostPath,
                           "cannot take the rights of its owner, " + OwnerText(info.owner) +
                               ", which a run as root must: " + HostReason(error));
    }
    return 0;
}

int CheckConfigurationOwner(const file_io::FileInfo& info, const std::string& hostPath) {
    if (file_io::RunningUser() != kRootOwner || info.owner != kRootOwner) return 0;
    if ((info.permissions & kWritableByOthers) == 0) return 0;
    return NoteFailure(kAccessDenied, "", "", hostPath,
                       "root's, but it may be written by its group or by others, so a run as "
                       "root does not take it (chmod go-w)");
}

}  // namespace host
