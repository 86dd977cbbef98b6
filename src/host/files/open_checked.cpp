#include "host/files/open_checked.h"

#include <cerrno>

#include "host/files/failure_note.h"
#include "host/files/files_read.h"
#include "host/files/listed_names.h"
#include "host/files/path_walk.h"
#include "host/files/steering_rights.h"
#include "host/files/walk_rule.h"
#include "host/os/host_errors.h"
#include "host/os/run_codes.h"

namespace host {

namespace {

bool KindTaken(FileKinds kinds, file_io::FileKind kind) {
    if (kind == file_io::FileKind::Regular) return true;
    return kinds != FileKinds::RegularOnly && kind == file_io::FileKind::Pipe;
}

int OpenFailed(const std::string& hostPath, int error) {
    // The directories on the way were found, so what is missing is the file.
    if (error == ENOENT) return NoteFailure(OpenErrorCode(error), "", "", hostPath, "no such file");
    return NoteHostFailure(OpenErrorCode(error), "", "", hostPath, error);
}

int SwappedMeanwhile(const std::string& hostPath) {
    return NoteFailure(kAccessDenied, "", "", hostPath, "another file put there meanwhile");
}

// Keeps the file opened when it is of a kind the caller takes; otherwise gives it back.
int CheckKind(const std::string& hostPath, file_io::Handle& opened, FileKinds kinds,
              file_io::Handle& handle, file_io::FileInfo& info) {
    int code = 0;
    if (int error = file_io::Stat(opened, info)) {
        code = NoteHostFailure(ReadErrorCode(error), "", "", hostPath, error);
    } else if (info.kind == file_io::FileKind::Directory) {
        code = NoteFailure(kAccessDenied, "", "", hostPath, "a directory, not a file");
    } else if (!KindTaken(kinds, info.kind)) {
        code = NoteFailure(kAccessDenied, "", "", hostPath,
                           kinds == FileKinds::RegularOnly ? "not a regular file"
                                                           : "neither a regular file nor a pipe");
    } else if (kinds == FileKinds::RegularOnly && file_io::WouldBlock(opened) != 0) {
        code = NoteFailure(kAccessDenied, "", "", hostPath, "a read of it would wait for ever");
    }
    if (code != 0) {
        file_io::LetGo(opened);
        return code;
    }
    NoteFileRead(info);
    handle = opened;
    return 0;
}

// CheckKind for a file opened at the end of a walk, which must be the very file the walk found
// there (walked; none when the file was opened by its path).
int CheckWalked(const std::string& hostPath, file_io::Handle& opened, FileKinds kinds,
                const file_io::FileInfo& walked, file_io::Handle& handle, file_io::FileInfo& info) {
    if (int code = CheckKind(hostPath, opened, kinds, handle, info)) return code;
    if (walked.inode == 0 || (walked.device == info.device && walked.inode == info.inode)) {
        return 0;
    }
    file_io::LetGo(handle);
    return SwappedMeanwhile(hostPath);
}

// As root, the file by a walk that judges every step (walked: what the walk found there), the
// entry at its end opened without following a link; else as the host finds it.
int OpenForReading(const std::string& hostPath, file_io::Handle& opened,
                   file_io::FileInfo& walked) {
    if (file_io::RunningUser() != kRootOwner) {
        if (int error = file_io::Open(hostPath, file_io::OpenMode::Read, opened)) {
            return OpenFailed(hostPath, error);
        }
        return 0;
    }
    OutputTarget target;
    if (int code = WalkPath(hostPath, WalkEnd::FileToRead, target)) return code;
    int code = 0;
    if (!target.exists) {
        code = NoteFailure(kFileNotFound, "", "", hostPath, "no such file");
    } else if (target.followedByHost) {
        if (int error = file_io::OpenForReadingIn(target.directory, target.name, opened)) {
            code = OpenFailed(hostPath, error);
        }
    } else if (int error = file_io::OpenIn(target.directory, target.name, file_io::OpenMode::Read,
                                           opened)) {
        // ELOOP: a link put there since the walk looked.
        code = error == ELOOP ? SwappedMeanwhile(hostPath) : OpenFailed(hostPath, error);
    }
    walked = target.info;
    LetGoOfTarget(target);
    return code;
}

}  // namespace

int OpenChecked(const std::string& hostPath, FileKinds kinds, file_io::Handle& handle,
                file_io::FileInfo& info) {
    file_io::Handle opened = file_io::kNoHandle;
    file_io::FileInfo walked;
    if (int code = OpenForReading(hostPath, opened, walked)) return code;
    if (int code = CheckWalked(hostPath, opened, kinds, walked, handle, info)) return code;
    int code = kinds == FileKinds::Configuration ? CheckConfigurationOwner(info, hostPath) : 0;
    if (code == 0) code = TakeRightsOfSteeringFile(info, hostPath);
    if (code != 0) file_io::LetGo(handle);
    return code;
}

namespace {

// The entry of a walked directory (a run as root), opened only where the walk's rule lets it be
// reached: directly when it is no link, else through a walk of the link. Returns 0, the code of
// the refusal, or kFileNotFound (noted) when nothing is there.
int OpenWalkedEntry(const DosDirectory& directory, const std::string& entry,
                    file_io::Handle& handle, file_io::FileInfo& info, std::string& hostPath,
                    bool& refused) {
    refused = false;
    hostPath = directory.hostPath == "/" ? "/" + entry : directory.hostPath + "/" + entry;
    file_io::Handle opened = file_io::kNoHandle;
    if (directory.handle == file_io::kNoHandle) {  // walked to by its path
        file_io::FileInfo walked;
        if (int code = OpenForReading(hostPath, opened, walked)) {
            refused = RefusedByTheRule();
            return code;
        }
        return CheckWalked(hostPath, opened, FileKinds::RegularOnly, walked, handle, info);
    }
    int error = file_io::OpenIn(directory.handle, entry, file_io::OpenMode::Read, opened);
    if (error == ENOENT) return NoteFailure(kFileNotFound, "", "", hostPath, "no such file");
    if (error != 0 && error != ELOOP) return OpenFailed(hostPath, error);
    if (error == 0) {
        if (int code = CheckKind(hostPath, opened, FileKinds::RegularOnly, handle, info)) {
            return code;
        }
        if (MayStep(directory.owner, info.owner)) return 0;
        file_io::LetGo(handle);
        refused = true;
        return NoteFailure(kAccessDenied, "", "", hostPath,
                           directory.hostPath + " (" + OwnerText(directory.owner) + ") leads to " +
                               hostPath + " (" + OwnerText(info.owner) +
                               "), another account's: not followed");
    }
    // A symbolic link: its target walked, from the link's directory.
    OutputTarget held;
    held.directory = directory.handle;
    held.directoryPath = directory.hostPath;
    held.directoryOwner = directory.owner;
    OutputTarget target;
    if (int code = WalkNameIn(held, entry, target)) {
        refused = RefusedByTheRule();
        return code;
    }
    int code = 0;
    file_io::FileInfo walked = target.info;
    if (!target.exists) {
        code = NoteFailure(kFileNotFound, "", "", hostPath, "no such file");
    } else if (int failed = file_io::OpenIn(target.directory, target.name, file_io::OpenMode::Read,
                                            opened)) {
        code = failed == ELOOP ? SwappedMeanwhile(hostPath) : OpenFailed(hostPath, failed);
    }
    LetGoOfTarget(target);
    if (code != 0) return code;
    return CheckWalked(hostPath, opened, FileKinds::RegularOnly, walked, handle, info);
}

// A walked directory's entry that is name ignoring case: the name as given when it is there,
// even as a link to nothing, unless the walk's rule refuses it; then the others in sorted order,
// the first that can be opened within the rule taken.
int OpenWalkedRegularIn(const DosDirectory& directory, const std::string& name,
                        file_io::Handle& handle, file_io::FileInfo& info, std::string& hostPath) {
    bool refused = false;
    int code = OpenWalkedEntry(directory, name, handle, info, hostPath, refused);
    if (code == 0 || name == "." || name == "..") return code;
    file_io::FileInfo there;
    bool present = directory.handle != file_io::kNoHandle
                       ? file_io::ProbeIn(directory.handle, name, there) == 0
                       : file_io::ProbePath(hostPath, false, there) == 0;
    if (!refused && present) return code;
    // What says why none was opened: the name as given, unless it is not there and another
    // one is.
    FailureNote why = LastFailure();
    std::string whyPath = hostPath;
    for (const std::string& other : ListedEntries(directory.hostPath, name)) {
        if (other == name) continue;
        int failed = OpenWalkedEntry(directory, other, handle, info, hostPath, refused);
        if (failed == 0) return 0;
        if (why.code == kFileNotFound && failed != kFileNotFound) {
            why = LastFailure();
            whyPath = hostPath;
        }
    }
    NoteFailure(why.code, why.operation, why.dosPath, why.hostPath, why.reason);
    hostPath = whyPath;
    return why.code;
}

}  // namespace

int OpenRegularIn(const DosDirectory& directory, const std::string& name, file_io::Handle& handle,
                  file_io::FileInfo& info, std::string& hostPath) {
    if (directory.walked && !name.empty()) {
        return OpenWalkedRegularIn(directory, name, handle, info, hostPath);
    }
    file_io::Handle opened = file_io::kNoHandle;
    if (int error = OpenEntry(directory, name, opened, hostPath)) {
        return OpenFailed(hostPath, error);
    }
    return CheckKind(hostPath, opened, FileKinds::RegularOnly, handle, info);
}

}  // namespace host
