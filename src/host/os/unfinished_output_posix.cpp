#include <unistd.h>

#include "host/os/unfinished_output.h"

namespace host {

void RemoveFileNow(const char* path) {
    unlink(path);
}

}  // namespace host
