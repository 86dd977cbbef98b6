// Where a DOS drive's files are on the host when no POSTPEAK_DRIVE_X names a directory for it.
#pragma once

#include <string>

namespace host {

// The host directory of drive letter (A-Z) when the environment maps it nowhere; empty when the
// drive has no place there, which makes a path on it an invalid drive. A POSIX host has no drives
// of its own (drive_root_posix.cpp); on Windows a letter is the drive of that letter, when there
// is one (drive_root_win32.cpp).
std::string UnmappedDriveRoot(char letter);

}  // namespace host
