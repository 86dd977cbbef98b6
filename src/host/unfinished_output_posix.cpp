/*
 * Deletes a file by a direct unlink, ignoring the result.
 */
#include <unistd.h>

#include "host/unfinished_output.h"

namespace host {

void RemoveFileNow(const char* path) {
    unlink(path);
}

}  // namespace host
