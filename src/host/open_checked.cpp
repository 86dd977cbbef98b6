#include "host/open_checked.h"

#include "host/host_errors.h"
#include "host/run_codes.h"

namespace host {

namespace {

// Keeps the file opened when it is of a kind the caller takes; otherwise gives it back.
int CheckKind(file_io::Handle& opened, FileKinds kinds, file_io::Handle& handle,
              file_io::FileInfo& info) {
    int code = 0;
    if (int error = file_io::Stat(opened, info)) {
        code = ReadErrorCode(error);
    } else if (info.kind == file_io::FileKind::Directory ||
               (kinds == FileKinds::RegularOnly && info.kind != file_io::FileKind::Regular)) {
        code = kAccessDenied;
    }
    if (code != 0) {
        file_io::LetGo(opened);
        return code;
    }
    handle = opened;
    return 0;
}

}  // namespace

int OpenChecked(const std::string& hostPath, file_io::OpenMode mode, FileKinds kinds,
                file_io::Handle& handle, file_io::FileInfo& info) {
    file_io::Handle opened = file_io::kNoHandle;
    if (int error = file_io::Open(hostPath, mode, opened)) return OpenErrorCode(error);
    return CheckKind(opened, kinds, handle, info);
}

int OpenRegularIn(const DosDirectory& directory, const std::string& name, file_io::Handle& handle,
                  file_io::FileInfo& info) {
    file_io::Handle opened = file_io::kNoHandle;
    if (int error = OpenEntry(directory, name, opened)) return OpenErrorCode(error);
    return CheckKind(opened, FileKinds::RegularOnly, handle, info);
}

}  // namespace host
