// The POSIX host's way to a file the run writes: walked a component at a time (path_walk.h).
#include "host/output_target.h"
#include "host/path_walk.h"

namespace host {

int FindOutputTarget(const std::string& hostPath, OutputTarget& target) {
    return WalkPath(hostPath, WalkEnd::FileToWrite, target);
}

}  // namespace host
