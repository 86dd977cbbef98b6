// DOS path names on the host's case-sensitive file system.
#pragma once

#include <string>

namespace host {

// The longest path text that is handed to an open; a longer one is cut.
constexpr size_t kMaxPathLength = 79;

// Turns a DOS-form path (C:\POD\DATA\STATUS.DAT, \ETC\X, LOGS/SYSOP.LOG) into a host path.
// A drive letter X maps to the directory in the environment variable POSTPEAK_DRIVE_X; a leading
// separator starts at the host's root, anything else at the working directory. Both "\" and "/"
// separate; trailing blanks of a component are dropped, as DOS drops them. Each existing
// component is found ignoring the case of a-z (the exact name first, else the first match in
// sorted order); a last component that does not exist keeps the case given.
// "." and ".." are taken as DOS takes them, by the path's text: ".." at the root of a drive or of
// the host stays there, so that no path leaves the directory a drive maps to.
// Returns 0, or kInvalidDrive for a drive with no mapping, kPathNotFound for a directory on the
// way that is missing, or kTooManyOpenFiles when no descriptor was free to look a name up; a
// failure is noted (failure_note.h) with no operation.
int HostPathOf(const std::string& dosPath, std::string& hostPath);

// Whether anything is there under a DOS name, so that a command word can be told from a file of
// that name. Leaves no failure noted.
bool DosPathExists(const std::string& dosPath);

}  // namespace host
