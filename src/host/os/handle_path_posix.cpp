#include "host/os/handle_path.h"

#include <filesystem>
#include <system_error>

namespace host {

std::string HandlePath(file_io::Handle handle) {
    std::error_code error;
    std::filesystem::path target =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(handle), error);
    if (error) return "fd:" + std::to_string(handle);
    return target.string();
}

}  // namespace host
