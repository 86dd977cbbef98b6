/*
 * Splits a path at its last slash into directory and name, and releases the directory a target
 * holds.
 */
#include "host/output_target.h"

namespace host {

void LetGoOfTarget(OutputTarget& target) {
    file_io::LetGo(target.directory);
    target.exists = false;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // Cutting "/pod" at index 0 would leave an empty directory.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace host
