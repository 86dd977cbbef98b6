#include <cstring>

#include "host/os/host_reason.h"

namespace host {

std::string HostReason(int error) {
    std::string reason = std::strerror(error);
    // "Permission denied" reads "permission denied" within a line; "EOF" and the like stay.
    if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' && reason[1] >= 'a' &&
        reason[1] <= 'z') {
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    }
    return reason;
}

}  // namespace host
