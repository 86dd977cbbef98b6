#include "host/files/path_walk.h"

#include <cerrno>
#include <deque>

#include "host/files/failure_note.h"
#include "host/files/walk_rule.h"
#include "host/os/host_errors.h"
#include "host/os/host_path.h"
#include "host/os/run_codes.h"

namespace host {

namespace {

// As many links in a row as Linux follows.
constexpr int kMaxLinks = 40;

bool EndsInDirectory(WalkEnd end) {
    return end == WalkEnd::Directory || end == WalkEnd::DirectoryToList;
}

std::string Joined(const std::string& directory, const std::string& name) {
    return directory == "." ? name : HostPathIn(directory, name);
}

// The directory's path text after a "..", for the sysop.
std::string Parent(const std::string& directory) {
    if (directory == "/") return directory;
    if (directory.empty() || directory == "." || directory == ".." || directory.ends_with("/..")) {
        return Joined(directory, "..");
    }
    std::string parent = DirectoryOf(directory);
    return parent;
}

// A directory the walk stands in, held for steps only.
struct Place {
    file_io::Handle handle = file_io::kNoHandle;
    bool borrowed = false;  // the caller's, never given back here
    std::string path;
    file_io::FileInfo info;
};

void LetGoOf(Place& place) {
    if (!place.borrowed) file_io::LetGo(place.handle);
    place = Place{};
}

struct Walk {
    Place at;
    uint32_t from = 0;     // whose the next step is: at's owner, or the link's that brought it here
    std::string fromPath;  // what that is, for the sysop
    std::deque<std::string> todo;
    bool lastFromLink = false;  // the last component is a link's text
    bool hostObject = false;    // the last component is a link only the host can follow
    int links = 0;
    std::string hostPath;  // as asked for, for the failure's note
    WalkEnd end = WalkEnd::FileToWrite;

    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() { LetGoOf(at); }
};

int Refuse(const Walk& walk, int code, const std::string& reason) {
    return NoteFailure(code, "", "", walk.hostPath, reason);
}

int HostRefusal(const Walk& walk, int error) {
    return NoteHostFailure(OpenErrorCode(error), "", "", walk.hostPath, error);
}

bool refusedByRule = false;

int RefuseStep(const Walk& walk, const std::string& toPath, uint32_t to) {
    refusedByRule = true;
    return Refuse(walk, kAccessDenied,
                  walk.fromPath + " (" + OwnerText(walk.from) + ") leads to " + toPath + " (" +
                      OwnerText(to) + "), another account's: not followed");
}

void Push(Walk& walk, const std::string& path) {
    std::deque<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    walk.todo.insert(walk.todo.begin(), parts.begin(), parts.end());
}

// Stands the walk in a directory just stepped into (handle, with what it is), held so far by
// nothing else.
void Enter(Walk& walk, file_io::Handle handle, const file_io::FileInfo& info,
           const std::string& path) {
    LetGoOf(walk.at);
    walk.at.handle = handle;
    walk.at.info = info;
    walk.at.path = path;
    walk.from = info.owner;
    walk.fromPath = path;
}

// The walk's start: the root for an absolute path, else the working directory.
int Start(Walk& walk, bool absolute) {
    file_io::Handle handle = file_io::kNoHandle;
    file_io::FileInfo info;
    if (int error = file_io::StepIn(file_io::kNoHandle, absolute ? "/" : ".", handle, info)) {
        return HostRefusal(walk, error);
    }
    LetGoOf(walk.at);
    walk.at.handle = handle;
    walk.at.info = info;
    walk.at.path = absolute ? "/" : "";
    return 0;
}

// The host's name for what has no path (a pipe, a socket: "pipe:[4026]"), as the links of
// /proc/self/fd give it: only the host can follow such a link.
bool NamesAHostObject(const std::string& target) {
    size_t colon = target.find(":[");
    return colon != std::string::npos && colon > 0 && target.back() == ']' &&
           target.find('/') == std::string::npos;
}

bool NamesADirectory(const std::string& path) {
    std::string name = NameOf(path);
    return name.empty() || name == "." || name == "..";
}

// A link met on the way: its target is walked on from where the link is, or from the root.
int Follow(Walk& walk, file_io::Handle link, const file_io::FileInfo& info,
           const std::string& linkPath, bool last) {
    if (++walk.links > kMaxLinks) {  // a loop of links, as ELOOP is
        return Refuse(walk, kPathNotFound, "symbolic links in a loop");
    }
    std::string target;
    if (int error = file_io::ReadLinkIn(link, "", target)) return HostRefusal(walk, error);
    if (target.empty()) return Refuse(walk, kPathNotFound, linkPath + " is an empty link");
    if (last && walk.end == WalkEnd::FileToRead && NamesAHostObject(target)) {
        walk.hostObject = true;
        return 0;
    }
    if (last && !EndsInDirectory(walk.end) && NamesADirectory(target)) {
        return Refuse(walk, kAccessDenied, "a symbolic link to a directory");
    }
    walk.from = info.owner;
    walk.fromPath = linkPath;
    if (IsAbsoluteHostPath(target)) {
        file_io::Handle root = file_io::kNoHandle;
        file_io::FileInfo rootInfo;
        if (int error = file_io::StepIn(file_io::kNoHandle, "/", root, rootInfo)) {
            return HostRefusal(walk, error);
        }
        if (!MayStep(walk.from, rootInfo.owner)) {
            file_io::LetGo(root);
            return RefuseStep(walk, "/", rootInfo.owner);
        }
        Enter(walk, root, rootInfo, "/");
    }
    Push(walk, target);
    if (last) walk.lastFromLink = true;
    return 0;
}

int StepUp(Walk& walk) {
    file_io::Handle parent = file_io::kNoHandle;
    file_io::FileInfo info;
    if (int error = file_io::StepIn(walk.at.handle, "..", parent, info)) {
        return HostRefusal(walk, error);
    }
    std::string path = Parent(walk.at.path);
    if (!MayStep(walk.from, info.owner)) {
        file_io::LetGo(parent);
        return RefuseStep(walk, path, info.owner);
    }
    Enter(walk, parent, info, path);
    return 0;
}

// The directory the walk ends in, held by target: opened again for use, as a directory opened
// by its path would be, unless it only leads to a file to read.
int Hold(Walk& walk, OutputTarget& target) {
    Place& at = walk.at;
    target.directoryPath = at.path.empty() ? "." : at.path;
    target.directoryOwner = at.info.owner;
    if (walk.end == WalkEnd::FileToRead || walk.end == WalkEnd::DirectoryToList) {
        if (!at.borrowed) {
            target.directory = at.handle;
            at.handle = file_io::kNoHandle;
            return 0;
        }
        file_io::FileInfo again;
        if (int error = file_io::StepIn(at.handle, ".", target.directory, again)) {
            return HostRefusal(walk, error);
        }
        return 0;
    }
    if (int error = file_io::ReopenDirectory(at.handle, target.directory)) {
        if (error == ENOENT || error == ENOTDIR) {  // gone since the step
            return Refuse(walk, kPathNotFound, "no directory " + target.directoryPath);
        }
        return HostRefusal(walk, error);
    }
    return 0;
}

int Run(Walk& walk, OutputTarget& target) {
    while (!walk.todo.empty()) {
        std::string part = walk.todo.front();
        walk.todo.pop_front();
        bool last = walk.todo.empty();
        if (part == "..") {
            if (int code = StepUp(walk)) return code;
            continue;
        }
        std::string path = Joined(walk.at.path, part);
        file_io::Handle step = file_io::kNoHandle;
        file_io::FileInfo info;
        int error = file_io::StepIn(walk.at.handle, part, step, info);
        bool missing = error == ENOENT || error == ENOTDIR;
        if (missing && walk.lastFromLink && walk.end == WalkEnd::FileToWrite) {
            return Refuse(walk, kAccessDenied, "a symbolic link to nothing, not followed");
        }
        // A link to nothing is no file to read, as the host would find.
        if (missing && (last || walk.lastFromLink) && walk.end == WalkEnd::FileToRead) {
            target.name = part;
            target.exists = false;
            return Hold(walk, target);
        }
        if (error == ENOENT && last && !EndsInDirectory(walk.end)) {
            target.name = part;
            target.exists = false;
            return Hold(walk, target);
        }
        if (missing) return Refuse(walk, kPathNotFound, "no directory " + path);
        if (error != 0) return HostRefusal(walk, error);
        if (!MayStep(walk.from, info.owner)) {
            file_io::LetGo(step);
            return RefuseStep(walk, path, info.owner);
        }
        if (info.kind == file_io::FileKind::Link) {
            int code = Follow(walk, step, info, path, last);
            file_io::LetGo(step);
            if (code != 0) return code;
            if (walk.hostObject) {
                target.name = part;
                target.exists = true;
                target.followedByHost = true;
                if (int failed = file_io::ProbeFollowingIn(walk.at.handle, part, target.info)) {
                    return HostRefusal(walk, failed);
                }
                return Hold(walk, target);
            }
            continue;
        }
        if (info.kind == file_io::FileKind::Directory) {
            if (last && !EndsInDirectory(walk.end)) {
                file_io::LetGo(step);
                return Refuse(walk, kAccessDenied, "a directory, not a file");
            }
            Enter(walk, step, info, path);
            continue;
        }
        file_io::LetGo(step);
        if (!last || EndsInDirectory(walk.end)) {
            return Refuse(walk, kPathNotFound, path + " is not a directory");
        }
        target.name = part;
        target.exists = true;
        target.info = info;
        return Hold(walk, target);
    }
    if (!EndsInDirectory(walk.end)) return Refuse(walk, kAccessDenied, "a directory, not a file");
    target.name.clear();
    return Hold(walk, target);
}

int Finish(Walk& walk, OutputTarget& target) {
    target = OutputTarget{};
    refusedByRule = false;
    int code = Run(walk, target);
    if (code != 0) LetGoOfTarget(target);
    return code;
}

}  // namespace

bool RefusedByTheRule() {
    return refusedByRule;
}

int WalkPath(const std::string& hostPath, WalkEnd end, OutputTarget& target) {
    Walk walk;
    walk.hostPath = hostPath;
    walk.end = end;
    target = OutputTarget{};
    if (!EndsInDirectory(end) && NamesADirectory(hostPath)) {
        return Refuse(walk, kAccessDenied, "a directory, not a file");
    }
    if (int code = Start(walk, IsAbsoluteHostPath(hostPath))) return code;
    walk.from = walk.at.info.owner;
    walk.fromPath = walk.at.path.empty() ? "." : walk.at.path;
    Push(walk, hostPath);
    return Finish(walk, target);
}

int WalkNameIn(const OutputTarget& directory, const std::string& name, OutputTarget& target) {
    Walk walk;
    walk.hostPath = Joined(directory.directoryPath, name);
    walk.end = WalkEnd::FileToRead;
    walk.at.handle = directory.directory;
    walk.at.borrowed = true;
    walk.at.path = directory.directoryPath == "." ? "" : directory.directoryPath;
    if (int error = file_io::ProbeIn(directory.directory, ".", walk.at.info)) {
        return HostRefusal(walk, error);
    }
    walk.from = directory.directoryOwner;
    walk.fromPath = directory.directoryPath;
    Push(walk, name);
    if (walk.todo.empty()) return Refuse(walk, kAccessDenied, "a directory, not a file");
    return Finish(walk, target);
}

}  // namespace host
