// Opening an existing file that the program reads: the open, then the test that the file is of a
// kind the caller can take. Shared by text and record files.
#pragma once

#include <string>

#include "host/files/dos_path.h"
#include "host/os/file_io.h"

namespace host {

enum class FileKinds {
    RegularOrPipe,  // a pipe is read as it comes; a device, directory or socket fails (5)
    Configuration,  // as RegularOrPipe, and a root run refuses one of root's that others may
                    // change (steering_rights.h)
    RegularOnly,    // anything but a regular file fails to open (5), without blocking, and so does
                    // a regular file that a read would keep waiting (a kernel's event file)
};

// Returns 0 with the file open and what it is, or the run-time error code with nothing open. A
// file opened is noted as one the run read (files_read.h). Every file opened so steers the run
// (the configuration, STATUS.DAT, MBOARDS.DAT): a run as root takes its owner's rights
// (steering_rights.h). A run as root reaches the file by a path walk (path_walk.h).
int OpenChecked(const std::string& hostPath, FileKinds kinds, file_io::Handle& handle,
                file_io::FileInfo& info);
// The same for reading a regular file, the entry name of a directory held (dos_path.h), which
// steers nothing; hostPath is where that entry is on the host.
int OpenRegularIn(const DosDirectory& directory, const std::string& name, file_io::Handle& handle,
                  file_io::FileInfo& info, std::string& hostPath);

}  // namespace host
