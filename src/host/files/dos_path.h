// DOS path names on the host's case-sensitive file system.
#pragma once

#include <string>

#include "host/os/file_io.h"

namespace host {

// The longest path text that is handed to an open; a longer one is cut.
constexpr size_t kMaxPathLength = 79;

// Turns a DOS-form path (C:\POD\DATA\STATUS.DAT, \ETC\X, LOGS/SYSOP.LOG) into a host path.
// A drive letter X maps to the directory in the environment variable POSTPEAK_DRIVE_X, or when
// that is unset to the host's own place for the drive (drive_root.h: none on POSIX); a leading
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

// The last component of a DOS path, cut as HostPathOf cuts it, without its trailing blanks.
std::string LastDosComponent(const std::string& dosPath);

// Whether anything is there under a DOS name, so that a command word can be told from a file of
// that name. Leaves no failure noted.
bool DosPathExists(const std::string& dosPath);

// A directory that files are opened in one after another by DOS paths that share it, as a node's
// logs are: resolved once while the paths name the same directory, and held open where the host
// lets it, so that each file takes a single open. Names in it are found as HostPathOf finds a
// path's last component. Whoever holds one keeps it no longer than the files are opened.
struct DosDirectory {
    DosDirectory() = default;
    DosDirectory(const DosDirectory&) = delete;
    DosDirectory& operator=(const DosDirectory&) = delete;
    ~DosDirectory();

    bool resolved = false;
    std::string dosPath;  // the text of the paths up to their last component
    int code = 0;         // what HostPathOf gave for it
    std::string hostPath;
    file_io::Handle handle = file_io::kNoHandle;  // none: its files are opened by their paths
    // Reached by a path walk (path_walk.h), as a run as root reaches it: its files are reached so
    // too (open_checked.h), and owner is the directory's.
    bool walked = false;
    uint32_t owner = 0;
};

// Splits dosPath, cut as HostPathOf cuts it, into its directory and its last component (name),
// and resolves the directory unless directory holds it already; a run as root walks to it.
// Returns 0, or HostPathOf's code for the directory, or the walk's.
int EnterDirectoryOf(DosDirectory& directory, const std::string& dosPath, std::string& name);
// Opens the entry name (the directory itself when empty) of the directory for reading: the name
// as given when the open finds it, else the entry that matches it ignoring case. Returns 0 or
// the errno of the open; hostPath is where the entry opened (or tried last) is on the host.
int OpenEntry(const DosDirectory& directory, const std::string& name, file_io::Handle& handle,
              std::string& hostPath);

}  // namespace host
