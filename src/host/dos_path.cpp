#include "host/dos_path.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/file_io.h"
#include "host/listed_names.h"
#include "host/run_codes.h"

namespace host {

namespace {

char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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

// The host directory a path's components are looked for in: the working directory for none.
std::string ListedDirectory(const std::string& directory) {
    return directory.empty() ? "." : directory;
}

// The entry of directory that is name, ignoring the case of a-z; empty when there is none, or
// when the directory cannot be listed. Only a name not there as given needs the directory's
// names, which are listed once a run (listed_names.h).
std::string FindEntry(const std::string& directory, const std::string& name) {
    if (name == "." || name == ".." || Exists(Join(directory, name))) return name;
    return ListedEntry(ListedDirectory(directory), name);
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

bool HasDrive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

int HostPathOf(const std::string& dosPath, std::string& hostPath) {
    std::string path = dosPath.substr(0, kMaxPathLength);
    std::string base;
    if (HasDrive(path)) {
        std::string variable = std::string("POSTPEAK_DRIVE_") + FoldCase(path[0]);
        const char* mapped = std::getenv(variable.c_str());
        if (mapped == nullptr || mapped[0] == '\0') return kInvalidDrive;
        base = mapped;
        path.erase(0, 2);
    } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        base = "/";
    }

    std::vector<std::string> parts = Components(path);
    std::string current = base;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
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

DosDirectory::~DosDirectory() {
    file_io::LetGo(handle);
}

int EnterDirectoryOf(DosDirectory& directory, const std::string& dosPath, std::string& name) {
    std::string path = dosPath.substr(0, kMaxPathLength);
    size_t separator = path.find_last_of("\\/");
    size_t nameStart = separator != std::string::npos ? separator + 1 : HasDrive(path) ? 2 : 0;
    name = path.substr(nameStart);
    path.erase(nameStart);
    if (directory.resolved && path == directory.dosPath) return directory.code;
    file_io::LetGo(directory.handle);
    directory.resolved = true;
    directory.dosPath = path;
    directory.code = HostPathOf(path, directory.hostPath);
    // Without a handle (no descriptor free, or a directory that may be searched but not read
    // where the host has no handle for searching) its files are opened by their whole paths.
    if (directory.code == 0 && file_io::OpenDirectory(directory.hostPath, directory.handle) != 0) {
        directory.handle = file_io::kNoHandle;
    }
    return directory.code;
}

int OpenEntry(const DosDirectory& directory, const std::string& name, file_io::Handle& handle) {
    auto open = [&directory, &handle](const std::string& entry) {
        if (directory.handle == file_io::kNoHandle) {
            return file_io::Open(Join(directory.hostPath, entry), file_io::OpenMode::Read, handle);
        }
        return file_io::OpenIn(directory.handle, entry, handle);
    };
    const std::string entry = name.empty() ? "." : name;
    int error = open(entry);
    if (error != ENOENT || entry == "." || entry == "..") return error;
    // Not there as given: a dangling link of that name is still the entry, and makes no other
    // entry the one.
    std::string listed = ListedEntry(ListedDirectory(directory.hostPath), entry);
    if (listed.empty() || listed == entry) return error;
    return open(listed);
}

}  // namespace host
