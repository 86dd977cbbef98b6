#include "host/os/host_path.h"

namespace host {

bool IsAbsoluteHostPath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string ShownHostText(const std::string& text) {
    return text;
}

bool HostNamesAreBytes() {
    return true;
}

}  // namespace host
