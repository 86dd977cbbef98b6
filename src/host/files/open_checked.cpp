#include "host/files/open_checked.h"

#include <cerrno>

#include "host/files/failure_note.h"
#include "host/files/files_read.h"
#include "host/os/host_errors.h"
#include "host/os/run_codes.h"

namespace host {

namespace {

bool KindTaken(FileKinds kinds, file_io::FileKind kind) {
    if (kind == file_io::FileKind::Regular) return true;
    return kinds == FileKinds::RegularOrPipe && kind == file_io::FileKind::Pipe;
}

int OpenFailed(const std::string& hostPath, int error) {
    // The directories on the way were found, so what is missing is the file.
    if (error == ENOENT) return NoteFailure(OpenErrorCode(error), "", "", hostPath, "no such file");
    return NoteHostFailure(OpenErrorCode(error), "", "", hostPath, error);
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

}  // namespace

int OpenChecked(const std::string& hostPath, FileKinds kinds, file_io::Handle& handle,
                file_io::FileInfo& info) {
    file_io::Handle opened = file_io::kNoHandle;
    if (int error = file_io::Open(hostPath, file_io::OpenMode::Read, opened)) {
        return OpenFailed(hostPath, error);
    }
    return CheckKind(hostPath, opened, kinds, handle, info);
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
