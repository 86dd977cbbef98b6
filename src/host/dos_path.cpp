#include "host/dos_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/file_io.h"
#include "host/run_codes.h"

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
    file_io::FileInfo info;
    return file_io::ProbePath(path, false, info) == 0;
}

bool IsDirectory(const std::string& path) {
    file_io::FileInfo info;
    return file_io::ProbePath(path, true, info) == 0 && info.kind == file_io::FileKind::Directory;
}

std::string Join(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The entry of directory that is name, ignoring the case of a-z; empty when there is none, or
// when the directory cannot be listed. Returns 0, or kTooManyOpenFiles when the listing found no
// descriptor free, which is no answer about the name.
int FindEntry(const std::string& directory, const std::string& name, std::string& found) {
    found.clear();
    if (Exists(Join(directory, name))) {
        found = name;
        return 0;
    }
    std::vector<std::string> entries;
    if (int error = file_io::ListDirectory(directory.empty() ? "." : directory, entries)) {
        return error == EMFILE || error == ENFILE ? kTooManyOpenFiles : 0;
    }
    std::vector<std::string> matches;
    for (const std::string& entry : entries) {
        if (SameIgnoringCase(name, entry.c_str())) matches.push_back(entry);
    }
    if (!matches.empty()) found = *std::min_element(matches.begin(), matches.end());
    return 0;
}

bool IsDots(const std::string& part) {
    return part == "." || part == "..";
}

// Takes a "." or ".." in the directory parts found so far. As in DOS, ".." at the root of a drive
// (or of the host) stays there; only a path from the working directory may climb above its start.
void StepDots(const std::string& part, bool fromWorkingDirectory, std::vector<std::string>& found) {
    if (part == ".") return;
    if (!found.empty() && found.back() != "..") {
        found.pop_back();
    } else if (fromWorkingDirectory) {
        found.push_back("..");
    }
}

std::string PathOf(const std::string& base, const std::vector<std::string>& found) {
    std::string path = base;
    for (const std::string& part : found) path = Join(path, part);
    return path;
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
        if (mapped == nullptr || mapped[0] == '\0') return kInvalidDrive;
        base = mapped;
        path.erase(0, 2);
    } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        base = "/";
    }

    std::vector<std::string> parts = Components(path);
    std::vector<std::string> found;  // the directories below base, as the host names them
    std::string current = base;
    std::string last = parts.back();
    if (IsDots(last)) {  // the path names a directory
        parts.push_back(std::string());
        last.clear();
    }
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!current.empty() && !IsDirectory(current)) return kPathNotFound;
        if (IsDots(parts[i])) {
            StepDots(parts[i], base.empty(), found);
        } else {
            std::string entry;
            if (int code = FindEntry(current, parts[i], entry)) return code;
            if (entry.empty()) return kPathNotFound;
            found.push_back(entry);
        }
        current = PathOf(base, found);
    }
    if (!current.empty() && !IsDirectory(current)) return kPathNotFound;
    if (last.empty()) {
        hostPath = current.empty() ? "." : current;
        return 0;
    }
    std::string entry;
    if (int code = FindEntry(current, last, entry)) return code;
    hostPath = Join(current, entry.empty() ? last : entry);
    return 0;
}

}  // namespace host
