/*
 * Resolves a DOS-form path by walking the host's directories one component at a time. HostPathOf
 * picks a starting directory from the drive letter, a leading separator or neither, and Components
 * splits the rest. FindEntry then turns each part into the spelling found on disk, and Join adds
 * that to the path so far, so each lookup depends on the one before. An empty directory string
 * stands for the working directory throughout.
 */
#include "host/dos_path.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/drive_root.h"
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
// when the directory cannot be listed.
std::string FindEntry(const std::string& directory, const std::string& name) {
    // An exact name needs no listing, and "." and ".." go through as they are. Exists does not
    // follow links, so a link whose target is gone still counts as an entry.
    if (name == "." || name == ".." || Exists(Join(directory, name))) return name;
    std::vector<std::string> entries;
    if (file_io::ListDirectory(directory.empty() ? "." : directory, entries) != 0) {
        return std::string();
    }
    std::vector<std::string> matches;
    for (const std::string& entry : entries) {
        if (SameIgnoringCase(name, entry.c_str())) matches.push_back(entry);
    }
    if (matches.empty()) return std::string();
    return *std::min_element(matches.begin(), matches.end());
}

// Empty parts in the middle are dropped, but the last is kept: "\POD\\X" gives POD and X, "POD\"
// gives POD and an empty part. Even empty text gives one part, so back() is valid for the caller.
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
        base =
            mapped != nullptr && mapped[0] != '\0' ? mapped : UnmappedDriveRoot(FoldCase(path[0]));
        if (base.empty()) return kInvalidDrive;
        // What follows the colon starts at the drive's directory with or without a separator, so
        // "C:X" and "C:\X" name the same file.
        path.erase(0, 2);
    } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        base = "/";
    }

    std::vector<std::string> parts = Components(path);
    std::string current = base;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        // FindEntry lets "." and ".." through unchecked, so this is what turns away a file used as
        // a directory, as in STATUS.DAT\..\X.
        if (!current.empty() && !IsDirectory(current)) return kPathNotFound;
        std::string found = FindEntry(current, parts[i]);
        if (found.empty()) return kPathNotFound;
        current = Join(current, found);
    }
    if (!current.empty() && !IsDirectory(current)) return kPathNotFound;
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
