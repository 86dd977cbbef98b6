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
constexpr int kNamedAttempts = 10;
// A target that another run replaces between its look and its open is looked at again.
constexpr int kOpenAttempts = 10;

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

// Opens the existing target as it was found, for writing; its refusal is the file's own. A file
// put at the name since it was looked at (another run's bulletin, as likely as not) is refused
// with kSwapped, for the caller to look again.
constexpr int kSwapped = -1;

int OpenExisting(const OutputTarget& target, file_io::Handle& handle) {
    if (int error =
            file_io::OpenIn(target.directory, target.name, file_io::OpenMode::Write, handle)) {
        // A link put there since it was looked at, or a pipe that nobody reads.
        if (error == ELOOP) return kSwapped;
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
        return kSwapped;
    }
    return 0;
}

// A named temporary file, locked so that no other run takes it for a leftover; made again in the
// rare case that one did, between the making and the lock: its lock was taken (by the clean-up,
// about to remove it), or its name is gone or another file's.
int CreateNamed(ReplacedOutput& output, uint32_t permissions, file_io::Handle& handle) {
    const OutputTarget& target = output.target;
    for (int attempt = 1;; ++attempt) {
        if (int error = file_io::CreateUniqueIn(target.directory, TemporaryPrefix(target.name),
                                                permissions, handle, output.temporaryName)) {
            output.temporaryName.clear();
            return error;
        }
        NoteUnfinishedOutput(TemporaryPath(output));
        // A file system without locks leaves only a concurrent run's clean-up to err.
        int locked = file_io::Lock(handle, 0);
        // Where the file cannot be asked what it is, it is taken for the one the name holds.
        file_io::FileInfo made, named;
        bool told = file_io::Stat(handle, made) == 0;
        bool ours =
            !told || (file_io::ProbeIn(target.directory, output.temporaryName, named) == 0 &&
                      SameFile(made, named));
        if (ours && locked != EWOULDBLOCK) return 0;
        file_io::LetGo(handle);
        if (ours && told) file_io::RemoveIn(target.directory, output.temporaryName);
        output.temporaryName.clear();
        ClearUnfinishedOutput();
        if (attempt == kNamedAttempts) return EEXIST;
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

// The BBS reads its bulletin as the user and group it gave it: a root run must not take it over;
// and an account that reads it through an access list entry must still read it. A host that
// refuses any of it (a FAT or SMB mount) keeps what it can. The access list comes after the mode,
// whose group bits would otherwise change its mask.
void KeepOwnerAndMode(file_io::Handle handle, file_io::Handle existing,
                      const file_io::FileInfo& replaced) {
    if (file_io::SetOwner(handle, replaced.owner, replaced.group) != 0) {
        file_io::SetOwner(handle, kKeepOwner, replaced.group);
    }
    file_io::SetPermissions(handle, replaced.permissions & kModeBits);
    file_io::CopyAttributes(existing, handle);
}

int CannotCreate(const OutputTarget& target, int error) {
    return Refused(OpenErrorCode(error), target,
                   "cannot create a file in " + ShownHostText(target.directoryPath) + ": " +
                       HostReason(error));
}

int OpenReplacingRegular(ReplacedOutput& output, file_io::Handle& handle) {
    const OutputTarget& target = output.target;
    // Cleared before the old bulletin is opened, which is held open no longer than needed: on
    // Windows another run cannot put its bulletin in place while it is open.
    RemoveLeftoverTemporaries(target, target.info.owner);
    file_io::Handle existing = file_io::kNoHandle;
    if (int code = OpenExisting(target, existing)) return code;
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
    if (error == 0) KeepOwnerAndMode(handle, existing, target.info);
    file_io::LetGo(existing);
    if (error != 0) return CannotCreate(target, error);
    return 0;
}

int OpenFound(ReplacedOutput& output, file_io::Handle& handle) {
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

// Another run that replaces the bulletin between this one's look and its open makes it look
// again; whatever is there then is checked as anything found first.
int OpenFor(ReplacedOutput& output, const std::string& hostPath, file_io::Handle& handle) {
    for (int attempt = 1;; ++attempt) {
        if (int code = FindOutputTarget(hostPath, output.target)) return code;
        int code = OpenFound(output, handle);
        if (code != kSwapped) return code;
        LetGoOfTarget(output.target);
        if (attempt == kOpenAttempts) {
            return Refused(kAccessDenied, output.target, "another file put there meanwhile");
        }
    }
}

// A file made for a target that did not exist gets its name; when another run gave the target a
// file meanwhile, this run's is put in its place, as a later run's bulletin replaces an earlier.
int LinkNew(ReplacedOutput& output, file_io::Handle handle) {
    const OutputTarget& target = output.target;
    int error = file_io::LinkIn(handle, target.directory, target.name);
    if (error == 0) {
        output.placed = true;
        return 0;
    }
    if (error != EEXIST) return error;
    error = file_io::LinkUniqueIn(handle, target.directory, TemporaryPrefix(target.name),
                                  output.temporaryName);
    if (error != 0) {
        output.temporaryName.clear();
        return error;
    }
    NoteUnfinishedOutput(TemporaryPath(output));
    return 0;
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
        int error = 0;
        if (target.exists) {
            error = file_io::LinkUniqueIn(handle, target.directory, TemporaryPrefix(target.name),
                                          output.temporaryName);
            if (error != 0) {
                output.temporaryName.clear();
            } else {
                NoteUnfinishedOutput(TemporaryPath(output));
            }
        } else {
            error = LinkNew(output, handle);
        }
        if (error != 0) code = Failed(RenameErrorCode(error), target, error);
    }
    // Renamed while still open, and so still locked: until it has the target's name, another
    // run's clean-up must not take it for a leftover.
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
    // The data is on the disk and has the name: a failed close leaves the new bulletin in place.
    if (int error = file_io::Close(handle)) code = Failed(WriteErrorCode(error), target, error);
    // The new name must outlast a power loss as the data does; some file systems cannot promise
    // it for a directory (EINVAL), and that is no failure of the run.
    if (code == 0 && output.placed) {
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
