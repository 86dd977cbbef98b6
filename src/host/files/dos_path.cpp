#include "host/files/dos_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/files/case_fold.h"
#include "host/files/dos_device.h"
#include "host/files/failure_note.h"
#include "host/files/listed_names.h"
#include "host/files/path_walk.h"
#include "host/files/walk_rule.h"
#include "host/os/drive_root.h"
#include "host/os/file_io.h"
#include "host/os/host_path.h"
#include "host/os/host_reason.h"
#include "host/os/run_codes.h"
#include "host/screen/cp437.h"

namespace host {

namespace {

bool Exists(const std::string& path) {
    file_io::FileInfo info;
    return file_io::ProbePath(path, false, info) == 0;
}

bool IsDirectory(const std::string& path) {
    file_io::FileInfo info;
    return file_io::ProbePath(path, true, info) == 0 && info.kind == file_io::FileKind::Directory;
}

// The host directory a path's components are looked for in: the working directory for none.
std::string ListedDirectory(const std::string& directory) {
    return directory.empty() ? "." : directory;
}

// The host names a DOS name may have, the first the one a new file takes: its own bytes where the
// host's names are bytes, and the UTF-8 of its code page 437 letters (which newer emulators use).
std::vector<std::string> HostNames(const std::string& name) {
    std::string letters = Cp437Name(name);
    if (!HostNamesAreBytes()) return {letters};
    if (letters == name) return {name};
    return {name, letters};
}

// The host name a DOS name takes when it is not there.
std::string NewHostName(const std::string& name) {
    return HostNames(name).front();
}

// Whether the rule of a path walk (walk_rule.h) lets a walk in directory step to its entry name:
// so that a lookup never prefers a name that the walk would refuse over one it takes. A name
// that cannot be looked at is taken as allowed; the walk judges it.
bool StepAllowed(const file_io::FileInfo& directory, const std::string& path) {
    file_io::FileInfo entry;
    return file_io::ProbePath(path, false, entry) != 0 || MayStep(directory.owner, entry.owner);
}

// The entry of directory that is name, ignoring the case of a-z, under any of its host names in
// turn; empty when there is none, or when the directory cannot be listed. Of a host name's
// entries, the name as given first, else the first in sorted order, but one the walk's rule
// allows before one it refuses, which is taken only when no entry is allowed. Only a name not
// there as given, or refused, needs the directory's names, which are listed once a run
// (listed_names.h). Returns 0, or kTooManyOpenFiles when the listing found no descriptor free
// (kHeapOverflow: no memory), which is no answer about the name.
int FindEntry(const std::string& directory, const std::string& name, std::string& found) {
    found.clear();
    // Only where paths are walked (not on Windows, where a probe more of a bulletin that another
    // run replaces is one more moment it is held).
    file_io::FileInfo listed;
    bool judged =
        file_io::TakesSteps() && file_io::ProbePath(ListedDirectory(directory), true, listed) == 0;
    auto allowed = [&](const std::string& entry) {
        return !judged || StepAllowed(listed, HostPathIn(directory, entry));
    };
    std::string refused;  // the first entry there that the rule refuses
    for (const std::string& hostName : HostNames(name)) {
        if (Exists(HostPathIn(directory, hostName))) {
            if (allowed(hostName)) {
                found = hostName;
                return 0;
            }
            if (refused.empty()) refused = hostName;
        }
        for (const std::string& match : ListedEntries(ListedDirectory(directory), hostName)) {
            if (match == hostName) continue;
            if (allowed(match)) {
                found = match;
                return 0;
            }
            if (refused.empty()) refused = match;
        }
        int error = ListingError(ListedDirectory(directory));
        if (error == EMFILE || error == ENFILE) return kTooManyOpenFiles;
        if (error == ENOMEM) return kHeapOverflow;
    }
    found = refused;  // none allowed: the one the walk then refuses, saying why
    return 0;
}

// The host's failure that FindEntry's code stands for.
int ErrorOf(int code) {
    return code == kHeapOverflow ? ENOMEM : EMFILE;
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
    for (const std::string& part : found) path = HostPathIn(path, part);
    return path;
}

// DOS drops the trailing blanks of a name: "TOPBASES.BBS " is TOPBASES.BBS.
std::string WithoutTrailingBlanks(std::string part) {
    part.erase(part.find_last_not_of(' ') + 1);
    return part;
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            part = WithoutTrailingBlanks(part);
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last one, empty when the path ends in a separator.
    parts.push_back(WithoutTrailingBlanks(part));
    return parts;
}

// A directory on the way as the sysop knows it: from the drive's directory when a drive maps it.
std::string OnDrive(const std::string& path, const std::string& base) {
    if (base.empty() || base == "/" || path.size() <= base.size() || path.rfind(base, 0) != 0) {
        return path;
    }
    return path.substr(base.back() == '/' ? base.size() : base.size() + 1);
}

// What a path maps to where it ends at directory: the part that exists, then the rest as given.
std::string Mapped(const std::string& directory, const std::vector<std::string>& parts,
                   size_t rest) {
    std::string mapped = directory;
    for (size_t i = rest; i < parts.size(); ++i) {
        if (!parts[i].empty()) mapped = HostPathIn(mapped, NewHostName(parts[i]));
    }
    return mapped;
}

// A host path inside a reason, as the host shows its paths.
std::string Shown(const std::string& path) {
    return ShownHostText(path);
}

// Notes why the path ends at directory (a missing entry in it when missing is given, else the
// directory itself), with what the path maps to: the part that exists, then the rest as given.
int NotePathNotFound(const std::string& dosPath, const std::string& base, char drive,
                     const std::string& directory, const std::vector<std::string>& parts,
                     size_t rest, const std::string& missing) {
    std::string mapped = Mapped(directory, parts, rest);
    std::string reason;
    if (!missing.empty()) {
        int error = ListingError(ListedDirectory(directory));
        reason = error != 0
                     ? "cannot list " + Shown(OnDrive(directory, base)) + ": " + HostReason(error)
                     : "no directory " + Shown(OnDrive(HostPathIn(directory, missing), base));
    } else if (drive != 0 && directory == base) {
        reason = "no directory " + Shown(base) + " (POSTPEAK_DRIVE_" + drive + ")";
    } else if (Exists(directory)) {
        reason = Shown(OnDrive(directory, base)) + " is not a directory";
    } else {
        reason = "no directory " + Shown(OnDrive(directory, base));
    }
    return NoteFailure(kPathNotFound, "", dosPath, mapped, reason);
}

bool HasDrive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Where the last component of a path, cut as HostPathOf cuts it, starts.
size_t NameStart(const std::string& path) {
    size_t separator = path.find_last_of("\\/");
    return separator != std::string::npos ? separator + 1 : HasDrive(path) ? 2 : 0;
}

}  // namespace

int HostPathOf(const std::string& dosPath, std::string& hostPath) {
    std::string path = dosPath.substr(0, kMaxPathLength);
    std::string base;
    char drive = 0;
    if (HasDrive(path)) {
        drive = FoldCase(path[0]);
        std::string variable = std::string("POSTPEAK_DRIVE_") + drive;
        const char* mapped = std::getenv(variable.c_str());
        base = mapped != nullptr && mapped[0] != '\0' ? mapped : UnmappedDriveRoot(drive);
        if (base.empty()) {
            std::string letter = std::string(1, drive) + ":";
            return NoteFailure(kInvalidDrive, "", dosPath, "",
                               "drive " + letter + " has no mapping: set " + variable +
                                   " to the host directory mounted as " + letter);
        }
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
        if (!current.empty() && !IsDirectory(current)) {
            return NotePathNotFound(dosPath, base, drive, current, parts, i, "");
        }
        if (IsDots(parts[i])) {
            StepDots(parts[i], base.empty(), found);
        } else if (DosDeviceOf(parts[i]) != DosDevice::None) {
            // DOS takes the name for its device, which holds no files.
            return NoteFailure(kPathNotFound, "", dosPath, Mapped(current, parts, i),
                               parts[i] + " is a DOS device name");
        } else {
            std::string entry;
            if (int code = FindEntry(current, parts[i], entry)) {
                return NoteHostFailure(code, "", dosPath, current, ErrorOf(code));
            }
            if (entry.empty()) {
                return NotePathNotFound(dosPath, base, drive, current, parts, i,
                                        NewHostName(parts[i]));
            }
            found.push_back(entry);
        }
        current = PathOf(base, found);
    }
    if (!current.empty() && !IsDirectory(current)) {
        return NotePathNotFound(dosPath, base, drive, current, parts, parts.size() - 1, "");
    }
    if (last.empty()) {
        hostPath = current.empty() ? "." : current;
        return 0;
    }
    std::string entry;
    if (int code = FindEntry(current, last, entry)) {
        return NoteHostFailure(code, "", dosPath, HostPathIn(current, last), ErrorOf(code));
    }
    hostPath = HostPathIn(current, entry.empty() ? NewHostName(last) : entry);
    return 0;
}

std::string LastDosComponent(const std::string& dosPath) {
    std::string path = dosPath.substr(0, kMaxPathLength);
    return WithoutTrailingBlanks(path.substr(NameStart(path)));
}

bool DosPathExists(const std::string& dosPath) {
    std::string hostPath;
    bool exists = HostPathOf(dosPath, hostPath) == 0 && Exists(hostPath);
    ClearFailureNote();
    return exists;
}

DosDirectory::~DosDirectory() {
    file_io::LetGo(handle);
}

int EnterDirectoryOf(DosDirectory& directory, const std::string& dosPath, std::string& name) {
    std::string path = dosPath.substr(0, kMaxPathLength);
    size_t nameStart = NameStart(path);
    name = WithoutTrailingBlanks(path.substr(nameStart));
    path.erase(nameStart);
    if (directory.resolved && path == directory.dosPath) return directory.code;
    file_io::LetGo(directory.handle);
    directory.resolved = true;
    directory.dosPath = path;
    directory.walked = false;
    directory.code = HostPathOf(path, directory.hostPath);
    if (directory.code == 0 && file_io::RunningUser() == kRootOwner) {
        OutputTarget walked;
        directory.walked = true;
        int walkedTo = WalkPath(directory.hostPath, WalkEnd::Directory, walked);
        if (walkedTo == 0) {
            directory.handle = walked.directory;
            directory.owner = walked.directoryOwner;
        } else if (RefusedByTheRule()) {
            directory.code = walkedTo;
        } else {
            // Not to be held (no descriptor free, say): each file is walked to by its path.
            ClearFailureNote();
        }
        return directory.code;
    }
    // Without a handle (no descriptor free, or a directory that may be searched but not read
    // where the host has no handle for searching) its files are opened by their whole paths.
    if (directory.code == 0 &&
        file_io::OpenSearchDirectory(directory.hostPath, directory.handle) != 0) {
        directory.handle = file_io::kNoHandle;
    }
    return directory.code;
}

int OpenEntry(const DosDirectory& directory, const std::string& name, file_io::Handle& handle,
              std::string& hostPath) {
    auto open = [&](const std::string& entry) {
        hostPath = entry == "." ? directory.hostPath : HostPathIn(directory.hostPath, entry);
        if (directory.handle == file_io::kNoHandle) {
            return file_io::Open(hostPath, file_io::OpenMode::Read, handle);
        }
        return file_io::OpenForReadingIn(directory.handle, entry, handle);
    };
    if (name.empty() || name == "." || name == "..") return open(name.empty() ? "." : name);
    int error = ENOENT;
    for (const std::string& entry : HostNames(name)) {
        error = open(entry);
        if (error != ENOENT) return error;
        // Not there as given: a dangling link of that name is still the entry, and makes no
        // other entry the one.
        std::string listed = ListedEntry(ListedDirectory(directory.hostPath), entry);
        if (listed == entry) return error;
        if (!listed.empty()) return open(listed);
    }
    return error;
}

}  // namespace host
