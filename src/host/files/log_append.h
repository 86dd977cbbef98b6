// Appending an entry to a log that several runs may write at the same time (RUNERROR.LOG), on a
// host where others may write its directory.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Appends entry to the log at a DOS-form path, in one write at its end, under the log's lock, held
// from the test for an end-of-file mark to the write: a byte 26 among the last 128 bytes is cut
// off first, at the first one, so that the entry takes the mark's place. A log not there yet is
// made with header in it; a log that is there, empty or not, gets the entry alone. An entry that
// cannot be written whole is cut off again, and the mark put back: the log keeps no fragment. The
// log is on the disk before this returns. A symbolic link is followed as output_target.h allows;
// an existing log that cannot be opened is never replaced. Returns 0 or the run-time error code.
int AppendToLog(const std::string& path, std::string_view header, std::string_view entry);

}  // namespace host
