#include "host/open_checked.h"

#include <cerrno>

#include "host/failure_note.h"
#include "host/host_errors.h"
#include "host/run_codes.h"

namespace host {

int OpenChecked(const std::string& hostPath, file_io::OpenMode mode, FileKinds kinds,
                file_io::Handle& handle, file_io::FileInfo& info) {
    file_io::Handle opened = file_io::kNoHandle;
    if (int error = file_io::Open(hostPath, mode, opened)) {
        // The directories on the way were found, so what is missing is the file.
        if (error == ENOENT)
            return NoteFailure(OpenErrorCode(error), "", "", hostPath, "no such file");
        return NoteHostFailure(OpenErrorCode(error), "", "", hostPath, error);
    }
    int code = 0;
    if (int error = file_io::Stat(opened, info)) {
        code = NoteHostFailure(ReadErrorCode(error), "", "", hostPath, error);
    } else if (info.kind == file_io::FileKind::Directory) {
        code = NoteFailure(kAccessDenied, "", "", hostPath, "a directory, not a file");
    } else if (kinds == FileKinds::RegularOnly && info.kind != file_io::FileKind::Regular) {
        code = NoteFailure(kAccessDenied, "", "", hostPath, "not a regular file");
    }
    if (code != 0) {
        file_io::LetGo(opened);
        return code;
    }
    handle = opened;
    return 0;
}

}  // namespace host
