#include "host/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace host {

namespace {

char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return i == a.size() && b[i] == '\0';
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Join(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The entry of directory that is name, ignoring the case of a-z; empty when there is none.
std::string FindEntry(const std::string& directory, const std::string& name) {
    if (name == "." || name == ".." || Exists(Join(directory, name))) return name;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return std::string();
    std::vector<std::string> matches;
    while (dirent* entry = readdir(dir)) {
        if (SameIgnoringCase(name, entry->d_name)) matches.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (matches.empty()) return std::string();
    return *std::min_element(matches.begin(), matches.end());
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);  // the last one, empty when the path ends in a separator
    return parts;
}

}  // namespace

int HostPathOf(const std::string& dosPath, std::string& hostPath) {
    std::string path = dosPath.substr(0, kMaxPathLength);
    std::string base;
    bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                    ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (hasDrive) {
        std::string variable = std::string("POSTPEAK_DRIVE_") + FoldCase(path[0]);
        const char* mapped = std::getenv(variable.c_str());
        if (mapped == nullptr || mapped[0] == '\0') return 15;
        base = mapped;
        path.erase(0, 2);
    } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        base = "/";
    }

    std::vector<std::string> parts = Components(path);
    std::string current = base;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!current.empty() && !IsDirectory(current)) return 3;
        std::string found = FindEntry(current, parts[i]);
        if (found.empty()) return 3;
        current = Join(current, found);
    }
    if (!current.empty() && !IsDirectory(current)) return 3;
    const std::string& last = parts.back();
    if (last.empty()) {
        hostPath = current.empty() ? "." : current;
        return 0;
    }
    std::string found = FindEntry(current, last);
    hostPath = Join(current, found.empty() ? last : found);
    return 0;
}

}  // namespace host
