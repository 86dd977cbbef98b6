// Temporary files that earlier runs left beside the bulletin when they died between making one and
// putting it in place (a kill, a power loss). A run clears them before it writes the bulletin.
#pragma once

#include <cstdint>

#include "host/files/output_target.h"

namespace host {

// Removes every file in the target's directory named as this program names the target's temporary
// files (output_target.h) that is a regular file of the running user's or of owner (whom a
// replaced bulletin's file is given) and that no live run holds: a run holds the lock of its own
// temporary file from its making to its end. Failures are nobody's to report: what is left stays.
void RemoveLeftoverTemporaries(const OutputTarget& target, uint32_t owner);

}  // namespace host
