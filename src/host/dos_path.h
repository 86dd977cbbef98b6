// DOS path names on the host's case-sensitive file system.
#pragma once

#include <string>

namespace host {

// The longest path text that is handed to an open; a longer one is cut.
constexpr size_t kMaxPathLength = 79;

// Turns a DOS-form path (C:\POD\DATA\STATUS.DAT, \ETC\X, LOGS/SYSOP.LOG) into a host path.
// A drive letter X maps to the directory in the environment variable POSTPEAK_DRIVE_X, or when
// that is unset to the host's own place for the drive (drive_root.h: none on POSIX); a leading
// separator starts at the host's root, anything else at the working directory. Both "\" and "/"
// separate. Each existing component is found ignoring the case of a-z (the exact name first, else
// the first match in sorted order); a last component that does not exist keeps the case given.
// Returns 0, or kInvalidDrive for a drive with no mapping, or kPathNotFound for a directory on the
// way that is missing.
int HostPathOf(const std::string& dosPath, std::string& hostPath);

}  // namespace host
