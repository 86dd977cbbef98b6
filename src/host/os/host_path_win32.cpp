#include "host/os/host_path.h"

namespace host {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

bool IsAbsoluteHostPath(const std::string& path) {
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsSeparator(path[0]));
}

std::string ShownHostText(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsSeparator(text[i])) {
            shown += text[i];
            continue;
        }
        // A share's path starts with two; elsewhere a path joined to one that ends in a
        // separator (C:\ and POD) has two in a row, which Windows reads as one.
        bool startsPath = i == 0 || text[i - 1] == ' ';
        if (startsPath && i + 1 < text.size() && IsSeparator(text[i + 1])) {
            shown += "\\\\";
            ++i;
        } else if (shown.empty() || shown.back() != '\\' || startsPath) {
            shown += '\\';
        }
    }
    return shown;
}

bool HostNamesAreBytes() {
    return false;
}

}  // namespace host
