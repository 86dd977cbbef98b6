// The host's file system calls, one function each, and the only place that makes them: the host's
// own file (file_io_posix.cpp, file_io_win32.cpp), which asks the fault switch first in the way
// that every host shares (file_io_native.h; the calls made of others are file_io.cpp's). Every call
// returns 0 or an errno value, in the names of <cerrno>; which run-time error a failure is, is the
// caller's to say (host_errors.h). A call that stands for a file operation of the run asks the
// fault switch (fault_seam.h) once, before anything else, under the operation named beside it, and
// then fails with what the switch gives as if the host had; the others never fail on purpose.
//
// A call that a signal interrupts is made again, unless a keyboard break is waiting: then it fails
// with EINTR, and so does a read asked for while one waits, so that a break stops a blocked call
// or a long read at once (the keyboard break's handler is installed without SA_RESTART; on
// Windows the console's control handler cancels the call the program waits in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::file_io {

// An open file or directory. Whatever holds one gives it back with Close or LetGo.
using Handle = int;
constexpr Handle kNoHandle = -1;

enum class OpenMode {
    Read,  // an existing file, for reading; a pipe is opened without waiting for its writer
    // The modes below are for OpenIn, which never follows a symbolic link at the name (and takes
    // Read too).
    Write,         // an existing file, for writing as it stands; a pipe with no reader is ENXIO
    Append,        // an existing file, for reading and for writing at its end
    CreateAppend,  // a new file, as Append; EEXIST when the name is taken
};

enum class FileKind { Regular, Directory, Link, CharacterDevice, Pipe, Other };

struct FileInfo {
    FileKind kind = FileKind::Other;
    int64_t size = 0;
    uint32_t permissions = 0;  // the mode bits that SetPermissions takes
    uint32_t owner = 0;
    uint32_t group = 0;
    uint64_t device = 0;  // with inode, what tells one file from another
    uint64_t inode = 0;
    uint64_t links = 1;  // the names it has (hard links)
};

// open: a file by its host path, following symbolic links.
int Open(const std::string& path, OpenMode mode, Handle& handle);
// open: a directory held for opening files in it by name (OpenForReadingIn). Where the host has
// handles for that alone (Linux), the directory need only be searchable, as for opening by path.
int OpenSearchDirectory(const std::string& path, Handle& handle);
// open: the file name in the directory, for reading, without waiting for the writer of a pipe
// and left so: for files that must be regular, which the caller then checks with Stat. A
// symbolic link there is followed.
int OpenForReadingIn(Handle directory, const std::string& name, Handle& handle);

// open: a directory, so that names are looked up and made in that very directory whatever becomes
// of its path meanwhile. A relative path is taken from base (kNoHandle: the working directory).
int OpenDirectory(Handle base, const std::string& path, Handle& handle);
// open: the directory that a step of a path walk holds (StepIn), for making, listing and removing
// files in it and for syncing it.
int ReopenDirectory(Handle step, Handle& handle);
// open (Write, Append) or create (CreateAppend): name in an open directory; a symbolic link there
// is ELOOP.
int OpenIn(Handle directory, const std::string& name, OpenMode mode, Handle& handle);
// create: a file in directory that has no name until LinkIn gives it one, so that nothing is left
// of it when the run dies first; EOPNOTSUPP, EISDIR or EINVAL where the file system has no such
// files. permissions are masked by the host's default, as for any new file.
int CreateUnnamed(Handle directory, uint32_t permissions, Handle& handle);
// create: a new file in directory named prefix and six characters that make it unique.
int CreateUniqueIn(Handle directory, const std::string& prefix, uint32_t permissions,
                   Handle& handle, std::string& name);
// rename: gives a file made by CreateUnnamed the name in directory; EEXIST when it is taken.
int LinkIn(Handle file, Handle directory, const std::string& name);
// rename: as LinkIn, under prefix and six characters that make the name unique.
int LinkUniqueIn(Handle file, Handle directory, const std::string& prefix, std::string& name);
// rename: puts the file named from in place of to, both in directory, replacing it.
int RenameIn(Handle directory, const std::string& from, const std::string& to);
// rename: gives the file named from the name to, both in directory, unless to is taken (EEXIST);
// EINVAL or ENOSYS where the file system cannot rename so.
int RenameNewIn(Handle directory, const std::string& from, const std::string& to);

// permissions: the mode bits and the owner of a file made to replace another.
int SetPermissions(Handle handle, uint32_t permissions);
int SetOwner(Handle handle, uint32_t owner, uint32_t group);
// permissions: gives a file made to replace from what else from has of the sysop's, as cp -a
// does: its access control list (system.posix_acl_access) and its user attributes (user.*). One
// that the file system refuses is left out; returns 0 or the first other failure. Windows:
// EOPNOTSUPP, as a new file has the permissions its folder gives.
int CopyAttributes(Handle from, Handle to);
// lock: an exclusive lock of the file until it is closed, waiting at most waitMilliseconds for
// another process to give it up (EWOULDBLOCK when it does not).
int Lock(Handle handle, int waitMilliseconds);

// size: what the file is.
int Stat(Handle handle, FileInfo& info);
// size: cuts the file to length bytes.
int Truncate(Handle handle, int64_t length);

// read: as many bytes as come at once, at most size; none at the end of the file.
int ReadSome(Handle handle, void* buffer, size_t size, size_t& got);
// read: size bytes, fewer only at the end of the file.
int ReadFull(Handle handle, void* buffer, size_t size, size_t& got);
// read: as ReadFull, from byte offset on, leaving the position as it was.
int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got);
// read ahead: asks the host to start reading a file just opened for reading, without waiting
// for it and without moving the position; nothing where the host reads ahead by itself anyway.
void AskToReadAhead(Handle handle);
// seek: the next read or write starts at byte offset.
int Seek(Handle handle, int64_t offset);

// write or flush: all size bytes. A write that empties a buffer when it is flushed or closed
// counts as part of the flush.
enum class WriteKind { Data, Flush };
int WriteAll(Handle handle, const void* data, size_t size, WriteKind kind);
// flush: puts what was written on the disk; for a directory, the names made or changed in it.
// EINVAL where the file system keeps no such promise for it.
int Sync(Handle handle);

// close: gives the handle back; it is gone even when the close fails.
int Close(Handle& handle);
// Gives the handle back where a failure is nobody's to report (a file given up).
void LetGo(Handle& handle);

// list: the names in a directory a part at a time, "." and ".." left out, in the host's order, so
// that a directory of 300,000 entries is never held whole. OpenListing starts the listing (the
// one operation of it that the fault switch is asked about); ReadListing gives the next names,
// one after another in names, each ended by a NUL, and none once all are given; CloseListing
// gives the listing back.
int OpenListing(const std::string& path, Handle& listing);
int ReadListing(Handle listing, std::string& names);
void CloseListing(Handle& listing);
// list: as OpenListing, for a directory that a step of a path walk holds (StepIn), reached by
// path.
int OpenListingIn(Handle directory, const std::string& path, Handle& listing);

// Lookups and clean-up, where a failure is nobody's to report.
// What is at a path, following a symbolic link at its end or not.
int ProbePath(const std::string& path, bool followLinks, FileInfo& info);
// What is at name in directory, a symbolic link itself rather than what it names.
int ProbeIn(Handle directory, const std::string& name, FileInfo& info);
// What is at name in directory, a symbolic link followed.
int ProbeFollowingIn(Handle directory, const std::string& name, FileInfo& info);
// What a symbolic link holds, as it holds it; with an empty name, the link that handle is (StepIn).
int ReadLinkIn(Handle directory, const std::string& name, std::string& target);
// A step of a path walk (path_walk.h): name in directory (kNoHandle: from the working directory,
// or the root for "/") held for looking at and looking into only, a symbolic link as the link
// itself, and what the very entry is that was reached.
int StepIn(Handle directory, const std::string& name, Handle& handle, FileInfo& info);
// Whether the host takes the steps of a path alone (StepIn, ReopenDirectory, OpenListingIn):
// POSIX does; Windows gives no handle to a name by itself.
bool TakesSteps();
int ListIn(Handle directory, std::vector<std::string>& names);
int RemoveIn(Handle directory, const std::string& name);
// Whether a read would wait for data that may never come (a regular file of the kernel's, such as
// its message log); 0 when it would not, EAGAIN when it would.
int WouldBlock(Handle handle);
// Whether the run's rights let it write name in directory (the directory itself for "."): 0, or
// the errno that an open for writing would meet there (EACCES, EROFS, ENOENT). Nothing is opened.
int MayWriteIn(Handle directory, const std::string& name);
// The user whose rights the run has (its effective user).
uint32_t RunningUser();
// The working directory's absolute path, for showing a relative path whole.
int WorkingDirectory(std::string& path);

}  // namespace host::file_io
