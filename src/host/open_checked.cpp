#include "host/open_checked.h"

#include "host/files_read.h"
#include "host/host_errors.h"
#include "host/run_codes.h"

namespace host {

namespace {

bool KindTaken(FileKinds kinds, file_io::FileKind kind) {
    if (kind == file_io::FileKind::Regular) return true;
    return kinds == FileKinds::RegularOrPipe && kind == file_io::FileKind::Pipe;
}

}  // namespace

int OpenChecked(const std::string& hostPath, FileKinds kinds, file_io::Handle& handle,
                file_io::FileInfo& info) {
    file_io::Handle opened = file_io::kNoHandle;
    if (int error = file_io::Open(hostPath, file_io::OpenMode::Read, opened)) {
        return OpenErrorCode(error);
    }
    int code = 0;
    if (int error = file_io::Stat(opened, info)) {
        code = ReadErrorCode(error);
    } else if (!KindTaken(kinds, info.kind) ||
               (kinds == FileKinds::RegularOnly && file_io::WouldBlock(opened) != 0)) {
        code = kAccessDenied;
    }
    if (code != 0) {
        file_io::LetGo(opened);
        return code;
    }
    NoteFileRead(info);
    handle = opened;
    return 0;
}

}  // namespace host
