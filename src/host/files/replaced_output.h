// The bulletin's way onto the disk. An existing bulletin stays whole until the new one is written
// and on the disk, then the new one takes its name at once, with the old one's mode, owner and
// group; a run that dies on the way leaves the old one, and no name of its own that a later run
// does not clear. Where that cannot be, the file's own protection decides as on DOS: a bulletin
// that may be written in a directory that takes no new file is written in place, and a device or
// a pipe with a reader is written as it is.
#pragma once

#include <string>

#include "host/files/output_target.h"
#include "host/os/file_io.h"

namespace host {

struct ReplacedOutput {
    enum class Way {
        None,     // no output of this kind
        Unnamed,  // a new file without a name, linked in at the finish
        Named,    // a new file under a temporary name, where the file system has no unnamed ones
        InPlace,  // the existing file, emptied and written again
        Device,   // a character device or a pipe, written as it comes
    };
    Way way = Way::None;
    OutputTarget target;
    std::string temporaryName;  // the new file's own name beside the target, while it has one
    bool placed = false;        // the new file has the target's name, and the finish is not done
};

// Opens the output for the file at a host path; handle is then where to write. Returns 0 or the
// run-time error code, with nothing open and nothing changed.
int OpenReplacement(ReplacedOutput& output, const std::string& hostPath, file_io::Handle& handle);
// After the last write: the new file on the disk, in place of the target, and the directory on
// the disk after it. Returns 0 or the run-time error code; a failure before the file is in place
// leaves the target as it was.
int FinishReplacement(ReplacedOutput& output, file_io::Handle& handle);
// Gives up the output unfinished: the new file goes, the target stays as it was.
void AbandonReplacement(ReplacedOutput& output, file_io::Handle& handle);

}  // namespace host
