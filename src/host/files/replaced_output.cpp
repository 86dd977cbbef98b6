#include "host/files/replaced_output.h"

#include <cerrno>

#include "host/files/failure_note.h"
#include "host/files/files_read.h"
#include "host/files/leftover_temporaries.h"
#include "host/os/host_errors.h"
#include "host/os/host_path.h"
#include "host/os/host_reason.h"
#include "host/os/run_codes.h"
#include "host/os/unfinished_output.h"

namespace host {

namespace {

using Way = ReplacedOutput::Way;

constexpr uint32_t kNewFile = 0666;   // as the host's default (umask) leaves it
constexpr uint32_t kModeBits = 0777;  // what a replaced file passes on: no set-id or sticky bits
constexpr uint32_t kKeepOwner = 0xFFFFFFFF;
constexpr int kNamedAttempts = 3;

// The file system has no unnamed files (a FAT or SMB mount, an old kernel).
bool NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The directory takes no new file, whatever the file in it allows.
bool DirectoryRefuses(int error) {
    return error == EACCES || error == EPERM;
}

bool SameFile(const file_io::FileInfo& a, const file_io::FileInfo& b) {
    return a.device == b.device && a.inode == b.inode;
}

std::string TemporaryPath(const ReplacedOutput& output) {
    return HostPathIn(output.target.directoryPath, output.temporaryName);
}

std::string TargetPath(const OutputTarget& target) {
    return HostPathIn(target.directoryPath, target.name);
}

// A failure at the target, noted for the sysop: the host's reason, or one of ours.
int Failed(int code, const OutputTarget& target, int error) {
    return NoteHostFailure(code, "", "", TargetPath(target), error);
}
int Refused(int code, const OutputTarget& target, const std::string& reason) {
    return NoteFailure(code, "", "", TargetPath(target), reason);
}

// Opens the existing target as it was found, for writing; its refusal is the file's own.
int OpenExisting(const OutputTarget& target, file_io::Handle& handle) {
    if (int error =
            file_io::OpenIn(target.directory, target.name, file_io::OpenMode::Write, handle)) {
        // A link put there since it was looked at, or a pipe that nobody reads.
        if (error == ELOOP)
            return Refused(kAccessDenied, target, "a symbolic link put there meanwhile");
        if (error == ENXIO) return Refused(kAccessDenied, target, "a pipe that nobody reads");
        return Failed(OpenErrorCode(error), target, error);
    }
    file_io::FileInfo opened;
    if (int error = file_io::Stat(handle, opened)) {
        file_io::LetGo(handle);
        return Failed(ReadErrorCode(error), target, error);
    }
    if (!SameFile(opened, target.info)) {  // swapped in between: not the file that was checked
        file_io::LetGo(handle);
        return Refused(kAccessDenied, target, "another file put there meanwhile");
    }
    return 0;
}

// A named temporary file, locked so that no other run takes it for a leftover; made again in the
// rare case that one did, between the making and the lock.
int CreateNamed(ReplacedOutput& output, uint32_t permissions, file_io::Handle& handle) {
    const OutputTarget& target = output.target;
    for (int attempt = 0;; ++attempt) {
        if (int error = file_io::CreateUniqueIn(target.directory, TemporaryPrefix(target.name),
                                                permissions, handle, output.temporaryName)) {
            output.temporaryName.clear();
            return error;
        }
        NoteUnfinishedOutput(TemporaryPath(output));
        file_io::Lock(handle, 0);  // without a lock only a concurrent run's clean-up could err
        file_io::FileInfo made, named;
        if (attempt + 1 == kNamedAttempts || file_io::Stat(handle, made) != 0 ||
            (file_io::ProbeIn(target.directory, output.temporaryName, named) == 0 &&
             SameFile(made, named))) {
            return 0;
        }
        file_io::LetGo(handle);
        output.temporaryName.clear();
        ClearUnfinishedOutput();
    }
}

int CreateNewFile(ReplacedOutput& output, uint32_t permissions, file_io::Handle& handle) {
    int error = file_io::CreateUnnamed(output.target.directory, permissions, handle);
    if (error == 0) {
        output.way = Way::Unnamed;
        file_io::Lock(handle, 0);
        return 0;
    }
    if (!NoUnnamedFiles(error)) return error;
    error = CreateNamed(output, permissions, handle);
    if (error == 0) output.way = Way::Named;
    return error;
}

// The BBS reads its bulletin as the user and group it gave it: a root run must not take it over.
// A host that refuses either (a FAT or SMB mount) keeps what it can.
void KeepOwnerAndMode(file_io::Handle handle, const file_io::FileInfo& replaced) {
    if (file_io::SetOwner(handle, replaced.owner, replaced.group) != 0) {
        file_io::SetOwner(handle, kKeepOwner, replaced.group);
    }
    file_io::SetPermissions(handle, replaced.permissions & kModeBits);
}

int CannotCreate(const OutputTarget& target, int error) {
    return Refused(OpenErrorCode(error), target,
                   "cannot create a file in " + target.directoryPath + ": " + HostReason(error));
}

int OpenReplacingRegular(ReplacedOutput& output, file_io::Handle& handle) {
    const OutputTarget& target = output.target;
    file_io::Handle existing = file_io::kNoHandle;
    if (int code = OpenExisting(target, existing)) return code;
    RemoveLeftoverTemporaries(target, target.info.owner);
    // Made with the replaced file's mode already, for a host that will not let it be set after.
    int error = CreateNewFile(output, target.info.permissions & kModeBits, handle);
    if (error != 0 && DirectoryRefuses(error)) {
        // As the bulletin was always written on DOS: emptied, then written again.
        if (int cut = file_io::Truncate(existing, 0)) {
            file_io::LetGo(existing);
            return Failed(WriteErrorCode(cut), target, cut);
        }
        handle = existing;
        output.way = Way::InPlace;
        return 0;
    }
    file_io::LetGo(existing);
    if (error != 0) return CannotCreate(target, error);
    KeepOwnerAndMode(handle, target.info);
    return 0;
}

int OpenFor(ReplacedOutput& output, const std::string& hostPath, file_io::Handle& handle) {
    if (int code = FindOutputTarget(hostPath, output.target)) return code;
    const OutputTarget& target = output.target;
    if (IsTheErrorLog(target.directory, target.name, target.exists, target.info)) {
        return Refused(kAccessDenied, target,
                       "the working directory's error log, which the bulletin never replaces");
    }
    if (!target.exists) {
        RemoveLeftoverTemporaries(target, file_io::RunningUser());
        if (int error = CreateNewFile(output, kNewFile, handle)) return CannotCreate(target, error);
        return 0;
    }
    if (IsFileRead(target.info)) {
        return Refused(kAccessDenied, target, "a file this run reads, which is never written");
    }
    switch (target.info.kind) {
        case file_io::FileKind::Regular:
            return OpenReplacingRegular(output, handle);
        case file_io::FileKind::CharacterDevice:
        case file_io::FileKind::Pipe:
            if (int code = OpenExisting(target, handle)) return code;
            output.way = Way::Device;
            return 0;
        case file_io::FileKind::Directory:
            return Refused(kAccessDenied, target, "a directory, not a file");
        default:  // a block device, a socket
            return Refused(kAccessDenied, target, "neither a file, a character device nor a pipe");
    }
}

}  // namespace

int OpenReplacement(ReplacedOutput& output, const std::string& hostPath, file_io::Handle& handle) {
    output = ReplacedOutput{};
    int code = OpenFor(output, hostPath, handle);
    if (code != 0) AbandonReplacement(output, handle);
    return code;
}

int FinishReplacement(ReplacedOutput& output, file_io::Handle& handle) {
    OutputTarget& target = output.target;
    int code = 0;
    if (output.way != Way::Device) {
        if (int error = file_io::Sync(handle)) code = Failed(WriteErrorCode(error), target, error);
    }
    if (code == 0 && output.way == Way::Unnamed) {
        if (target.exists) {
            int error = file_io::LinkUniqueIn(handle, target.directory,
                                              TemporaryPrefix(target.name), output.temporaryName);
            if (error != 0) {
                output.temporaryName.clear();
                code = Failed(RenameErrorCode(error), target, error);
            } else {
                NoteUnfinishedOutput(TemporaryPath(output));
            }
        } else if (int error = file_io::LinkIn(handle, target.directory, target.name)) {
            // EEXIST: a file took the name meanwhile, and stays.
            code = Failed(RenameErrorCode(error), target, error);
        } else {
            output.placed = true;
        }
    }
    if (code == 0) {
        if (int error = file_io::Close(handle)) code = Failed(WriteErrorCode(error), target, error);
    }
    if (code == 0 && !output.temporaryName.empty()) {
        if (int error = file_io::RenameIn(target.directory, output.temporaryName, target.name)) {
            code = Failed(RenameErrorCode(error), target, error);
        } else {
            output.temporaryName.clear();
            ClearUnfinishedOutput();
            output.placed = true;
        }
    }
    if (code != 0) {
        AbandonReplacement(output, handle);
        return code;
    }
    // The new name must outlast a power loss as the data does; some file systems cannot promise
    // it for a directory (EINVAL), and that is no failure of the run.
    if (output.placed) {
        int error = file_io::Sync(target.directory);
        if (error != 0 && error != EINVAL) code = Failed(WriteErrorCode(error), target, error);
    }
    output.placed = false;
    output.way = Way::None;
    LetGoOfTarget(target);
    return code;
}

void AbandonReplacement(ReplacedOutput& output, file_io::Handle& handle) {
    file_io::LetGo(handle);
    if (!output.temporaryName.empty()) {
        file_io::RemoveIn(output.target.directory, output.temporaryName);
        output.temporaryName.clear();
        ClearUnfinishedOutput();
    }
    // Only a new file has the name before the finish is done: the target did not exist.
    if (output.placed) file_io::RemoveIn(output.target.directory, output.target.name);
    output.placed = false;
    output.way = Way::None;
    LetGoOfTarget(output.target);
}

}  // namespace host
