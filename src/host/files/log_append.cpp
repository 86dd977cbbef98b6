#include "host/files/log_append.h"

#include <cerrno>
#include <cstring>

#include "host/files/dos_path.h"
#include "host/files/failure_note.h"
#include "host/files/files_read.h"
#include "host/files/output_target.h"
#include "host/os/file_io.h"
#include "host/os/host_errors.h"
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
    if (info.kind != file_io::FileKind::Regular) {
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

// Opens the log, or makes it when it is not there; a run that makes it at the same moment wins,
// and this one then continues what that one made.
int OpenOrCreate(const std::string& hostPath, OpenLog& log) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        LetGoOfTarget(log.target);
        if (int code = FindOutputTarget(hostPath, log.target)) return code;
        const OutputTarget& target = log.target;
        if (target.exists) {
            if (int code = RefusedAsLog(target.info, hostPath, "")) return code;
            int error = file_io::OpenIn(target.directory, target.name, file_io::OpenMode::Append,
                                        log.handle);
            if (error == ENOENT) continue;  // removed meanwhile
            if (error == ELOOP) {           // a link put there meanwhile
                return NoteFailure(kAccessDenied, "opening", "", hostPath,
                                   "a symbolic link put there meanwhile");
            }
            if (error != 0)
                return NoteHostFailure(OpenErrorCode(error), "opening", "", hostPath, error);
            return 0;
        }
        int error = file_io::OpenIn(target.directory, target.name, file_io::OpenMode::CreateAppend,
                                    log.handle);
        if (error == EEXIST) continue;
        if (error != 0)
            return NoteHostFailure(OpenErrorCode(error), "creating", "", hostPath, error);
        log.created = true;
        return 0;
    }
    return NoteFailure(kAccessDenied, "opening", "", hostPath,
                       "it was removed and made again while it was opened");
}

// Under the lock: where the entry goes, the end-of-file mark cut off; whether the log is empty.
int PrepareEnd(OpenLog& log, const std::string& hostPath, bool& empty) {
    file_io::FileInfo info;
    if (int error = file_io::Stat(log.handle, info)) {
        return NoteHostFailure(ReadErrorCode(error), "", "", hostPath, error);
    }
    // Swapped for another file since it was looked at, maybe.
    if (int code = RefusedAsLog(info, hostPath, " put there meanwhile")) return code;
    empty = info.size == 0;
    if (empty) return 0;
    int64_t tailStart = info.size > kMarkSearch ? info.size - kMarkSearch : 0;
    uint8_t tail[kMarkSearch];
    size_t got = 0;
    if (int error = file_io::ReadAt(log.handle, tail, static_cast<size_t>(info.size - tailStart),
                                    tailStart, got)) {
        return NoteHostFailure(ReadErrorCode(error), "", "", hostPath, error);
    }
    if (const void* mark = std::memchr(tail, kEndOfFile, got)) {
        int64_t length = tailStart + (static_cast<const uint8_t*>(mark) - tail);
        if (int error = file_io::Truncate(log.handle, length)) {
            return NoteHostFailure(WriteErrorCode(error), "", "", hostPath, error);
        }
    }
    return 0;
}

}  // namespace

int AppendToLog(const std::string& path, std::string_view header, std::string_view entry) {
    std::string hostPath;
    if (int code = HostPathOf(path, hostPath)) return NoteOperation(code, "opening", path);
    OpenLog log;
    if (int code = OpenOrCreate(hostPath, log)) return NoteOperation(code, "opening", path);
    // A lock that cannot be had (held too long, or a file system without locks) leaves the write
    // to the end of the file alone, which still keeps each entry whole.
    if (int error = file_io::Lock(log.handle, kLockWaitMilliseconds); error == EINTR) {
        return kKeyboardBreak;
    }
    bool empty = false;
    if (int code = PrepareEnd(log, hostPath, empty))
        return NoteOperation(code, "appending to", path);
    std::string bytes;
    if (empty) bytes = header;
    bytes += entry;
    auto failed = [&](int error) {
        return NoteHostFailure(WriteErrorCode(error), "writing", path, hostPath, error);
    };
    if (int error =
            file_io::WriteAll(log.handle, bytes.data(), bytes.size(), file_io::WriteKind::Data)) {
        return failed(error);
    }
    if (int error = file_io::Sync(log.handle)) return failed(error);
    if (int error = file_io::Close(log.handle)) return failed(error);
    if (log.created) {
        int error = file_io::Sync(log.target.directory);
        if (error != 0 && error != EINVAL) return failed(error);
    }
    return 0;
}

}  // namespace host
