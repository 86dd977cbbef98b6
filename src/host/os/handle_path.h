// The file an open handle is on, for the fault switch's record of the operations of a run.
#pragma once

#include <string>

#include "host/os/file_io.h"

namespace host {

// Its host path, where the host tells (Linux does in /proc: handle_path_posix.cpp; the Windows
// file layer keeps the path each handle was opened by: file_io_win32.cpp); "fd:N" otherwise.
std::string HandlePath(file_io::Handle handle);

}  // namespace host
