#include "host/files/log_append.h"

#include <cerrno>
#include <cstring>

#include "host/files/dos_device.h"
#include "host/files/dos_path.h"
#include "host/files/failure_note.h"
#include "host/files/files_read.h"
#include "host/files/output_target.h"
#include "host/os/file_io.h"
#include "host/os/host_errors.h"
#include "host/os/host_reason.h"
#include "host/os/run_codes.h"

namespace host {

namespace {

constexpr uint8_t kEndOfFile = 26;
constexpr int64_t kMarkSearch = 128;
// Another run holds the lock for a write and a sync; whoever holds it longer is not waited for.
constexpr int kLockWaitMilliseconds = 2000;
constexpr int kOpenAttempts = 3;

struct OpenLog {
    OutputTarget target;
    file_io::Handle handle = file_io::kNoHandle;
    bool created = false;

    OpenLog() = default;
    OpenLog(const OpenLog&) = delete;
    OpenLog& operator=(const OpenLog&) = delete;
    ~OpenLog() {
        file_io::LetGo(handle);
        LetGoOfTarget(target);
    }
};

// Only a regular file of one name, which is none of the BBS's files nor the bulletin, takes an
// entry; whence adds when the file turned up.
int RefusedAsLog(const file_io::FileInfo& info, const std::string& hostPath,
                 const std::string& whence) {
    std::string why;
    if (info.kind == file_io::FileKind::Directory) {
        why = "a directory, not a file";  // as the path walk words it
    } else if (info.kind != file_io::FileKind::Regular) {
        why = "not a regular file";
    } else if (info.links > 1) {
        why = "a file of more than one name, which may be one of the BBS's";
    } else if (IsFileReadOrNamed(info)) {
        why = "one of the BBS's files or the bulletin, which take no entry";
    } else {
        return 0;
    }
    return NoteFailure(kAccessDenied, "", "", hostPath, why + whence);
}

// The file system has no unnamed files (a FAT or SMB mount, Windows), or no hard links (FAT).
bool NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}
bool NoLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// What CreateWithHeader gives when another run's log took the name first.
constexpr int kMadeMeanwhile = -1;

// Makes the log with its header already in it, so that no run ever finds a log that another is
// making empty (only the run that makes a log writes the header): the header goes into a file
// without a name, or under a temporary name, which then gets the log's name unless another run's
// log took it first. Where the file system has neither unnamed files nor hard links, the log is
// made empty and the header follows at once. Returns 0, kMadeMeanwhile or the run-time error code.
int CreateWithHeader(const OutputTarget& target, std::string_view header,
                     const std::string& hostPath) {
    file_io::Handle made = file_io::kNoHandle;
    std::string temporary;
    int error = file_io::CreateUnnamed(target.directory, 0666, made);
    if (error != 0 && NoUnnamedFiles(error)) {
        error = file_io::CreateUniqueIn(target.directory, TemporaryPrefix(target.name), 0666, made,
                                        temporary);
        if (error == 0) file_io::Lock(made, 0);  // no clean-up takes it for a leftover
    }
    if (error != 0) return NoteHostFailure(OpenErrorCode(error), "creating", "", hostPath, error);
    error = file_io::WriteAll(made, header.data(), header.size(), file_io::WriteKind::Data);
    if (error == 0) error = file_io::Sync(made);
    if (error != 0) {
        if (!temporary.empty()) file_io::RemoveIn(target.directory, temporary);
        file_io::LetGo(made);
        return NoteFailure(WriteErrorCode(error), "creating", "", hostPath,
                           HostReason(error) + "; the entry was not written");
    }
    // A temporary is renamed, not linked: a log of two names, even for a moment, is one that no
    // run appends to.
    if (temporary.empty()) {
        error = file_io::LinkIn(made, target.directory, target.name);
    } else {
        error = file_io::RenameNewIn(target.directory, temporary, target.name);
        if (error == 0) temporary.clear();  // it is the log now
        if (error == EINVAL || error == ENOSYS) {
            error = file_io::LinkIn(made, target.directory, target.name);
        }
    }
    if (!temporary.empty()) file_io::RemoveIn(target.directory, temporary);
    file_io::LetGo(made);
    if (error == EEXIST) return kMadeMeanwhile;
    if (error == 0 || !NoLinks(error) || temporary.empty()) {
        return error == 0
                   ? 0
                   : NoteHostFailure(RenameErrorCode(error), "creating", "", hostPath, error);
    }
    // No hard links: made empty under its name, with the header written right after.
    error = file_io::OpenIn(target.directory, target.name, file_io::OpenMode::CreateAppend, made);
    if (error == EEXIST) return kMadeMeanwhile;
    if (error != 0) return NoteHostFailure(OpenErrorCode(error), "creating", "", hostPath, error);
    error = file_io::WriteAll(made, header.data(), header.size(), file_io::WriteKind::Data);
    file_io::LetGo(made);
    if (error != 0) return NoteHostFailure(WriteErrorCode(error), "creating", "", hostPath, error);
    return 0;
}

// Opens the log, or makes it when it is not there; a run that makes it at the same moment wins,
// and this one then continues what that one made.
int OpenOrCreate(const std::string& hostPath, std::string_view header, OpenLog& log) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        LetGoOfTarget(log.target);
        if (int code = FindOutputTarget(hostPath, log.target)) return code;
        const OutputTarget& target = log.target;
        if (!target.exists) {
            int code = CreateWithHeader(target, header, hostPath);
            if (code == 0) log.created = true;
            if (code != 0 && code != kMadeMeanwhile) return code;
            continue;  // made, by this run or another: opened as any log that is there
        }
        if (int code = RefusedAsLog(target.info, hostPath, "")) return code;
        int error =
            file_io::OpenIn(target.directory, target.name, file_io::OpenMode::Append, log.handle);
        if (error == ENOENT) continue;  // removed meanwhile
        if (error == ELOOP) {           // a link put there meanwhile
            return NoteFailure(kAccessDenied, "opening", "", hostPath,
                               "a symbolic link put there meanwhile");
        }
        if (error != 0)
            return NoteHostFailure(OpenErrorCode(error), "opening", "", hostPath, error);
        return 0;
    }
    return NoteFailure(kAccessDenied, "opening", "", hostPath,
                       "it was removed and made again while it was opened");
}

// Where the entry goes, found under the lock: the log's end, or the end-of-file mark's place,
// and what was cut off there, for a log to be put back as it was when the entry fails.
struct LogEnd {
    int64_t offset = 0;
    std::string cut;
};

// Under the lock: where the entry goes, the end-of-file mark cut off.
int PrepareEnd(OpenLog& log, const std::string& hostPath, LogEnd& end) {
    file_io::FileInfo info;
    if (int error = file_io::Stat(log.handle, info)) {
        return NoteHostFailure(ReadErrorCode(error), "", "", hostPath, error);
    }
    // Swapped for another file since it was looked at, maybe.
    if (int code = RefusedAsLog(info, hostPath, " put there meanwhile")) return code;
    end.offset = info.size;
    if (info.size == 0) return 0;
    int64_t tailStart = info.size > kMarkSearch ? info.size - kMarkSearch : 0;
    uint8_t tail[kMarkSearch];
    size_t got = 0;
    if (int error = file_io::ReadAt(log.handle, tail, static_cast<size_t>(info.size - tailStart),
                                    tailStart, got)) {
        return NoteHostFailure(ReadErrorCode(error), "", "", hostPath, error);
    }
    if (const void* mark = std::memchr(tail, kEndOfFile, got)) {
        size_t at = static_cast<size_t>(static_cast<const uint8_t*>(mark) - tail);
        end.offset = tailStart + static_cast<int64_t>(at);
        end.cut.assign(reinterpret_cast<const char*>(tail) + at, got - at);
        if (int error = file_io::Truncate(log.handle, end.offset)) {
            return NoteHostFailure(WriteErrorCode(error), "", "", hostPath, error);
        }
    }
    return 0;
}

// An entry that could not be written whole is taken out again, still under the lock, so that the
// next one is not glued onto a fragment of it; the mark it replaced is put back. Returns what the
// sysop is told of the entry.
std::string TakeOut(const OpenLog& log, const LogEnd& end) {
    int error = file_io::Truncate(log.handle, end.offset);
    if (error == 0 && !end.cut.empty()) {
        error =
            file_io::WriteAll(log.handle, end.cut.data(), end.cut.size(), file_io::WriteKind::Data);
    }
    if (error == 0) error = file_io::Sync(log.handle);
    if (error != 0)
        return "; a part of the entry may be left, as it could not be cut off: " +
               HostReason(error);
    return "; the entry was not written";
}

}  // namespace

int AppendToLog(const std::string& path, std::string_view header, std::string_view entry) {
    std::string hostPath;
    if (int code = HostPathOf(path, hostPath)) return NoteOperation(code, "opening", path);
    DosDevice device = DosDevice::None;
    if (int code = WrittenDosDevice(path, device)) return NoteOperation(code, "opening", path);
    if (device == DosDevice::Null) return 0;  // DOS's NUL keeps nothing
    OpenLog log;
    if (int code = OpenOrCreate(hostPath, header, log)) {
        return NoteOperation(code, "opening", path);
    }
    // A lock that cannot be had (held too long, or a file system without locks) leaves the write
    // to the end of the file alone, which still keeps each entry whole.
    if (int error = file_io::Lock(log.handle, kLockWaitMilliseconds); error == EINTR) {
        return kKeyboardBreak;
    }
    LogEnd end;
    if (int code = PrepareEnd(log, hostPath, end)) return NoteOperation(code, "appending to", path);
    auto failed = [&](int error) {
        return NoteFailure(WriteErrorCode(error), "writing", path, hostPath,
                           HostReason(error) + TakeOut(log, end));
    };
    if (int error =
            file_io::WriteAll(log.handle, entry.data(), entry.size(), file_io::WriteKind::Data)) {
        return failed(error);
    }
    if (int error = file_io::Sync(log.handle)) return failed(error);
    auto closed = [&](int error) {
        return NoteHostFailure(WriteErrorCode(error), "writing", path, hostPath, error);
    };
    if (int error = file_io::Close(log.handle)) return closed(error);
    if (log.created) {
        int error = file_io::Sync(log.target.directory);
        if (error != 0 && error != EINVAL) return closed(error);
    }
    return 0;
}

}  // namespace host
