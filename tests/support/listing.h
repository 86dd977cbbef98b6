// A directory's names in one text, as a test wants them, from the listing that the host gives a
// part at a time (file_io.h).
#pragma once

#include <string>

#include "host/os/file_io.h"

namespace listing {

// Every name, each ended by a NUL; the errno of the first call that failed, with names empty.
inline int AllNames(const std::string& path, std::string& names) {
    namespace file_io = host::file_io;
    names.clear();
    file_io::Handle handle = file_io::kNoHandle;
    if (int error = file_io::OpenListing(path, handle)) return error;
    std::string part;
    int error = 0;
    do {
        error = file_io::ReadListing(handle, part);
        names += part;
    } while (error == 0 && !part.empty());
    file_io::CloseListing(handle);
    if (error != 0) names.clear();
    return error;
}

}  // namespace listing
