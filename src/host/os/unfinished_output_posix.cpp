/*
 * Deletes by plain unlink, so paths need no conversion beforehand.
 */
#include <unistd.h>

#include "host/os/unfinished_output.h"

namespace host {

std::string RemovablePath(const std::string& path) {
    return path;
}

void RemoveFileNow(const char* path) {
    // Async-signal-safe by POSIX; failure goes unreported.
    unlink(path);
}

}  // namespace host
