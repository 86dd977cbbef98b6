// Opening an existing file that the program reads (and perhaps writes): the open, then the test
// that the file is of a kind the caller can take. Shared by text and record files.
#pragma once

#include <string>

#include "host/dos_path.h"
#include "host/file_io.h"

namespace host {

enum class FileKinds {
    Any,          // devices and pipes are read as they come
    RegularOnly,  // anything but a regular file fails to open, without blocking
};

// Returns 0 with the file open and what it is, or the run-time error code with nothing open. A
// directory never opens (5).
int OpenChecked(const std::string& hostPath, file_io::OpenMode mode, FileKinds kinds,
                file_io::Handle& handle, file_io::FileInfo& info);
// The same for reading a regular file, the entry name of a directory held (dos_path.h).
int OpenRegularIn(const DosDirectory& directory, const std::string& name, file_io::Handle& handle,
                  file_io::FileInfo& info);

}  // namespace host
