/*
 * Turns a host path into a directory held open and a name in it, so that callers work relative to
 * that handle and not by the path again. Where the host takes a path step by step, the path walk
 * does this. Elsewhere a loop probes the name and, for a link that may be followed, swaps the
 * target's directory and name for the link's, until it meets something that is no link, or
 * nothing. The target carries the state between these steps, and on success its directory is the
 * caller's to let go.
 */
#include "host/files/output_target.h"

#include <cerrno>

#include "host/files/failure_note.h"
#include "host/files/path_walk.h"
#include "host/os/host_errors.h"
#include "host/os/host_path.h"
#include "host/os/run_codes.h"

namespace host {

namespace {

// As many links in a row as Linux follows.
constexpr int kMaxLinks = 40;

std::string PathOf(const OutputTarget& target) {
    return HostPathIn(target.directoryPath, target.name);
}

// A target refused for what it is, noted for the sysop.
int Refuse(int code, const OutputTarget& target, const std::string& reason) {
    return NoteFailure(code, "", "", PathOf(target), reason);
}

int HostRefusal(int code, const OutputTarget& target, int error) {
    return NoteHostFailure(code, "", "", PathOf(target), error);
}

int DirectoryOpenCode(const OutputTarget& target, int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return Refuse(kPathNotFound, target, "no directory " + ShownHostText(target.directoryPath));
    }
    return HostRefusal(OpenErrorCode(error), target, error);
}

bool NamesADirectory(const std::string& name) {
    return name.empty() || name == "." || name == "..";
}

// DirectoryOf gives "." for a link text without a slash, so a link in /a to b.log leaves the path
// at /a.
std::string Joined(const std::string& directory, const std::string& relative) {
    if (relative == ".") return directory;
    return HostPathIn(directory, relative);
}

// A host that takes no steps of a path alone (Windows): whoever may follow a link at the name,
// its owner the running user or the directory's owner, who could have put anything there anyway.
bool MayFollow(const OutputTarget& target, const file_io::FileInfo& link) {
    if (link.owner == file_io::RunningUser()) return true;
    file_io::FileInfo directory;
    // Probing "." asks the directory held, not whatever its path names by now; a failed probe
    // counts as a no.
    return file_io::ProbeIn(target.directory, ".", directory) == 0 && directory.owner == link.owner;
}

// The target changes only once the next directory is open, so a refusal still names the link and
// the old handle stays with the target for FindOutputTarget to let go.
int Follow(OutputTarget& target) {
    std::string link;
    if (int error = file_io::ReadLinkIn(target.directory, target.name, link)) {
        return HostRefusal(OpenErrorCode(error), target, error);
    }
    std::string name = NameOf(link);
    if (link.empty() || NamesADirectory(name)) {
        return Refuse(kAccessDenied, target, "a symbolic link to a directory");
    }
    std::string directory = DirectoryOf(link);
    bool absolute = IsAbsoluteHostPath(link);
    file_io::Handle next = file_io::kNoHandle;
    // A relative link starts from the directory that holds it, so that handle must stay open until
    // this is done.
    if (int error = file_io::OpenDirectory(absolute ? file_io::kNoHandle : target.directory,
                                           directory, next)) {
        // Nothing there: a dangling link, which must not lead to a new file.
        if (error == ENOENT || error == ENOTDIR) {
            return Refuse(kAccessDenied, target, "a symbolic link to nothing, not followed");
        }
        return HostRefusal(OpenErrorCode(error), target, error);
    }
    file_io::LetGo(target.directory);
    target.directory = next;
    target.directoryPath = absolute ? directory : Joined(target.directoryPath, directory);
    target.name = name;
    return 0;
}

int Find(const std::string& hostPath, OutputTarget& target) {
    target.directoryPath = DirectoryOf(hostPath);
    target.name = NameOf(hostPath);
    if (int error =
            file_io::OpenDirectory(file_io::kNoHandle, target.directoryPath, target.directory)) {
        return DirectoryOpenCode(target, error);
    }
    for (int links = 0;; ++links) {
        if (NamesADirectory(target.name)) {
            return Refuse(kAccessDenied, target, "a directory, not a file");
        }
        int looked = file_io::ProbeIn(target.directory, target.name, target.info);
        if (looked == ENOENT) {
            // A missing name is a success only when no link led to it: exists stays false and the
            // caller may make the file.
            if (links == 0) return 0;
            return Refuse(kAccessDenied, target, "a symbolic link to nothing, not followed");
        }
        if (looked != 0) return HostRefusal(OpenErrorCode(looked), target, looked);
        if (target.info.kind != file_io::FileKind::Link) {
            target.exists = true;
            return 0;
        }
        // links counts those already followed: 40 are followed, and a 41st is refused here.
        if (links == kMaxLinks) {  // a loop of links, as ELOOP is
            return Refuse(kPathNotFound, target, "symbolic links in a loop");
        }
        if (!MayFollow(target, target.info)) {
            return Refuse(kAccessDenied, target,
                          "a symbolic link that another user owns, not followed");
        }
        if (int code = Follow(target)) return code;
    }
}

}  // namespace

int FindOutputTarget(const std::string& hostPath, OutputTarget& target) {
    if (file_io::TakesSteps()) return WalkPath(hostPath, WalkEnd::FileToWrite, target);
    // The old fields are simply overwritten, so a target used before is let go first, as
    // OpenOrCreate does on each attempt.
    target = OutputTarget{};
    int code = Find(hostPath, target);
    if (code != 0) LetGoOfTarget(target);
    return code;
}

void LetGoOfTarget(OutputTarget& target) {
    file_io::LetGo(target.directory);
    target.exists = false;
}

// "/a/b.log" gives "/a"; "/b.log" needs its own case, as the cut at 0 would leave an empty string.
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A path that ends in a slash gives an empty name, which NamesADirectory then catches.
std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TemporaryPrefix(const std::string& targetName) {
    return "." + targetName + ".";
}

}  // namespace host
