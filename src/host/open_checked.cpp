/*
 * Opens an existing file for reading and hands its handle over only once the file has passed the
 * checks. OpenChecked opens by path, or as root by a walk whose last entry is then opened in its
 * directory, and goes on to kind, identity, owner and rights in that order. OpenRegularIn opens a
 * name in a held directory and needs the kind test alone. The tests use what Stat tells of the
 * open handle, so a later change at the path cannot alter their answer.
 */
#include "host/open_checked.h"

#include <cerrno>

#include "host/failure_note.h"
#include "host/files_read.h"
#include "host/host_errors.h"
#include "host/path_walk.h"
#include "host/run_codes.h"
#include "host/steering_rights.h"
#include "host/walk_rule.h"

namespace host {

namespace {

bool KindTaken(FileKinds kinds, file_io::FileKind kind) {
    if (kind == file_io::FileKind::Regular) return true;
    // A pipe passes for every caller but RegularOnly; a directory, link, character device or Other
    // never does.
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
    // Every refusal above ends here, so opened is given back in one place and the caller's handle
    // stays untouched.
    if (code != 0) {
        file_io::LetGo(opened);
        return code;
    }
    NoteFileRead(info);
    handle = opened;
    return 0;
}

// As root, the file by a walk that judges every step (walked: what the walk found there), the
// entry at its end opened without following a link; else as the host finds it.
int OpenForReading(const std::string& hostPath, file_io::Handle& opened,
                   file_io::FileInfo& walked) {
    // Without root no walk is made and walked keeps its inode of 0, which OpenChecked takes as
    // nothing to compare.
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
    } else if (int error = file_io::OpenIn(target.directory, target.name, file_io::OpenMode::Read,
                                           opened)) {
        // ELOOP: a link put there since the walk looked.
        code = error == ELOOP ? SwappedMeanwhile(hostPath) : OpenFailed(hostPath, error);
    }
    // Copied even on a failure, where OpenChecked returns before looking at it.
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
    if (int code = CheckKind(hostPath, opened, kinds, handle, info)) return code;
    int code = 0;
    // Device and inode must both match, since inode numbers repeat across devices: inode 7 on
    // device 1 is not inode 7 on device 2.
    if (walked.inode != 0 && (walked.device != info.device || walked.inode != info.inode)) {
        code = SwappedMeanwhile(hostPath);
    }
    if (code == 0 && kinds == FileKinds::Configuration) {
        code = CheckConfigurationOwner(info, hostPath);
    }
    // Comes last, so that a file refused for its identity or owner has no say in the run's rights.
    if (code == 0) code = TakeRightsOfSteeringFile(info, hostPath);
    // CheckKind has already moved the open file into handle, so a later refusal must give back
    // handle itself.
    if (code != 0) file_io::LetGo(handle);
    return code;
}

int OpenRegularIn(const DosDirectory& directory, const std::string& name, file_io::Handle& handle,
                  file_io::FileInfo& info, std::string& hostPath) {
    file_io::Handle opened = file_io::kNoHandle;
    if (int error = OpenEntry(directory, name, opened, hostPath)) {
        return OpenFailed(hostPath, error);
    }
    return CheckKind(hostPath, opened, FileKinds::RegularOnly, handle, info);
}

}  // namespace host
