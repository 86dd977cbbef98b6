#include "host/files/path_on_host.h"

#include "host/files/dos_path.h"
#include "host/files/failure_note.h"

namespace host {

std::string PathOnHost(const std::string& dosPath) {
    // A copy: the lookup below notes over what LastFailure refers to.
    FailureNote kept = LastFailure();  // NOLINT(performance-unnecessary-copy-initialization)
    FailureNote shown{0, "", dosPath, "", ""};
    std::string hostPath;
    if (HostPathOf(dosPath, hostPath) == 0) {
        // Noted only to be shown as a note shows it, whole from the working directory.
        NoteFailure(0, "", dosPath, hostPath, "");
        shown.hostPath = LastFailure().hostPath;
    } else {
        shown.hostPath = LastFailure().hostPath;
        shown.reason = LastFailure().reason;
    }
    RestoreFailureNote(kept);
    return FailureText(shown);
}

}  // namespace host
