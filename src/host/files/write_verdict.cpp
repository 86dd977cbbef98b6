#include "host/files/write_verdict.h"

#include "host/files/dos_path.h"
#include "host/files/failure_note.h"
#include "host/files/files_read.h"
#include "host/files/output_target.h"
#include "host/os/file_io.h"
#include "host/os/host_errors.h"
#include "host/os/host_path.h"
#include "host/os/run_codes.h"

// The rules are those of the writing itself: the target found as output_target.h finds it, then
// what is there, then whether the running user may write it. Run as root, the run's rights are
// root's until it gives them up; these judge by the rights the process has when they are asked.

namespace host {

namespace {

using file_io::FileKind;

// The last failure noted, as the verdict tells it: "host PATH: reason".
WriteVerdict Refused(int code) {
    FailureNote note = LastFailure();
    note.operation.clear();
    note.dosPath.clear();
    std::string told = FailureText(note);  // " (host PATH: reason)"
    return WriteVerdict{code, told.size() > 3 ? told.substr(2, told.size() - 3) : told};
}

// The target's host path; a name in the working directory as the name alone.
std::string PathOf(const OutputTarget& target) {
    if (target.directoryPath == ".") return target.name;
    return HostPathIn(target.directoryPath, target.name);
}

WriteVerdict RefusedFor(int code, const OutputTarget& target, const std::string& reason) {
    return Refused(NoteFailure(code, "", "", PathOf(target), reason));
}

WriteVerdict RefusedByHost(int error, const OutputTarget& target) {
    return Refused(NoteHostFailure(OpenErrorCode(error), "", "", PathOf(target), error));
}

int Find(const std::string& dosPath, OutputTarget& target) {
    std::string hostPath;
    if (int code = HostPathOf(dosPath, hostPath)) return code;
    return FindOutputTarget(hostPath, target);
}

WriteVerdict JudgeExistingBulletin(const OutputTarget& target) {
    if (IsFileRead(target.info)) {
        return RefusedFor(kAccessDenied, target, "a file this run reads, which is never written");
    }
    switch (target.info.kind) {
        case FileKind::Regular:
            break;
        case FileKind::CharacterDevice:
        case FileKind::Pipe:
            if (int error = file_io::MayWriteIn(target.directory, target.name)) {
                return RefusedByHost(error, target);
            }
            return {0, target.info.kind == FileKind::Pipe
                           ? "would be written to, as a pipe, when a program reads it"
                           : "would be written to, as the character device it is"};
        case FileKind::Directory:
            return RefusedFor(kAccessDenied, target, "a directory, not a file");
        default:
            return RefusedFor(kAccessDenied, target,
                              "neither a file, a character device nor a pipe");
    }
    // Whether it may be replaced is its own protection's to say; a directory that takes no new
    // file has it written in place.
    if (int error = file_io::MayWriteIn(target.directory, target.name)) {
        return RefusedByHost(error, target);
    }
    if (file_io::MayWriteIn(target.directory, ".") != 0) {
        return {0,
                "would be emptied and written again in place, as its directory takes no new "
                "file"};
    }
    return {0, "would be replaced"};
}

// What HoldBulletinTarget holds, until LetGoOfBulletinTarget.
OutputTarget heldTarget;
file_io::Handle heldStandIn = file_io::kNoHandle;

}  // namespace

WriteVerdict HoldBulletinTarget(const std::string& dosPath) {
    LetGoOfBulletinTarget();
    if (int code = Find(dosPath, heldTarget)) return Refused(code);
    // Held as long as the new bulletin's own descriptor would be.
    int error = file_io::OpenDirectory(heldTarget.directory, ".", heldStandIn);
    if (error != 0) return RefusedByHost(error, heldTarget);
    if (heldTarget.exists) return JudgeExistingBulletin(heldTarget);
    if (int denied = file_io::MayWriteIn(heldTarget.directory, ".")) {
        return RefusedByHost(denied, heldTarget);
    }
    return {0, "would be created"};
}

void LetGoOfBulletinTarget() {
    file_io::LetGo(heldStandIn);
    heldStandIn = file_io::kNoHandle;
    LetGoOfTarget(heldTarget);
    heldTarget = OutputTarget{};
}

WriteVerdict JudgeBulletinTarget(const std::string& dosPath) {
    WriteVerdict verdict = HoldBulletinTarget(dosPath);
    LetGoOfBulletinTarget();
    return verdict;
}

WriteVerdict JudgeErrorLogTarget(const std::string& dosPath) {
    OutputTarget target;
    if (int code = Find(dosPath, target)) return Refused(code);
    WriteVerdict verdict{0, target.exists ? "would be appended to" : "would be created"};
    if (target.exists && target.info.kind == FileKind::Directory) {
        verdict = RefusedFor(kAccessDenied, target, "a directory, not a file");
    } else if (target.exists && target.info.kind != FileKind::Regular) {
        verdict = RefusedFor(kAccessDenied, target, "not a regular file");
    } else if (int error =
                   file_io::MayWriteIn(target.directory, target.exists ? target.name : ".")) {
        verdict = RefusedByHost(error, target);
    }
    LetGoOfTarget(target);
    return verdict;
}

}  // namespace host
