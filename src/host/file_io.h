// The host's file system calls, one function each, and the only place that makes them
// (file_io_posix.cpp). Every call returns 0 or an errno value, in the names of <cerrno>; which
// run-time error a failure is, is the caller's to say (host_errors.h). A call that stands for a
// file operation of the run asks the fault switch (fault_seam.h) once, before anything else, under
// the operation named beside it, and then fails with what the switch gives as if the host had;
// the others never fail on purpose. A call that a signal interrupts is made again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::file_io {

// An open file. Whatever holds one gives it back with Close or LetGo.
using Handle = int;
constexpr Handle kNoHandle = -1;

enum class OpenMode {
    Read,       // an existing file, for reading; a pipe is opened without waiting for its writer
    Update,     // an existing file, for reading and writing
    CreateNew,  // a new file, for writing; EEXIST when the name is taken
    Truncate,   // an existing file, for writing, emptied first
};

enum class FileKind { Regular, Directory, Other };

struct FileInfo {
    FileKind kind = FileKind::Other;
    int64_t size = 0;
    uint32_t permissions = 0;  // the mode bits that SetPermissions takes
};

// open (Read, Update) or create (CreateNew, Truncate). A new file gets NewFilePermissions.
int Open(const std::string& path, OpenMode mode, Handle& handle);
// open: a directory held for opening files in it by name (OpenIn). Where the host has handles
// for that alone (Linux), the directory need only be searchable, as for opening by path.
int OpenDirectory(const std::string& path, Handle& handle);
// open: the file name in the directory, for reading, without waiting for the writer of a pipe
// and left so: for files that must be regular, which the caller then checks with Stat.
int OpenIn(Handle directory, const std::string& name, Handle& handle);
// create: a new file whose name is prefix and six characters that make it unique, for writing.
// ENOENT means that the directory is missing.
int CreateUnique(const std::string& prefix, Handle& handle, std::string& path);
// create: part of making the file, as it gives the new file its permissions.
int SetPermissions(Handle handle, uint32_t permissions);
uint32_t NewFilePermissions();  // what a file created now is given: the host's default

// size: what the file is; StatPath follows symbolic links.
int Stat(Handle handle, FileInfo& info);
int StatPath(const std::string& path, FileInfo& info);
// size: cuts the file to length bytes.
int Truncate(Handle handle, int64_t length);

// read: as many bytes as come at once, at most size; none at the end of the file.
int ReadSome(Handle handle, void* buffer, size_t size, size_t& got);
// read: size bytes, fewer only at the end of the file.
int ReadFull(Handle handle, void* buffer, size_t size, size_t& got);
// read: as ReadFull, from byte offset on, leaving the position as it was.
int ReadAt(Handle handle, void* buffer, size_t size, int64_t offset, size_t& got);
// seek: the next read or write starts at byte offset.
int Seek(Handle handle, int64_t offset);

// write or flush: all size bytes. A write that empties a buffer when it is flushed or closed
// counts as part of the flush.
enum class WriteKind { Data, Flush };
int WriteAll(Handle handle, const void* data, size_t size, WriteKind kind);
// flush: puts what was written on the disk.
int Sync(Handle handle);

// close: gives the handle back; it is gone even when the close fails.
int Close(Handle& handle);
// Gives the handle back where a failure is nobody's to report (a file given up).
void LetGo(Handle& handle);

// rename: puts the file from in place of to, replacing it.
int Rename(const std::string& from, const std::string& to);
// Removes a file left over from a failure.
int Remove(const std::string& path);

// list: the names in a directory, "." and ".." left out, in the host's order, one after another
// in names, each ended by a NUL: a directory of 100,000 entries is one text, not 100,000.
int ListDirectory(const std::string& path, std::string& names);
// For the lookup of names, where a failure means that the name is not there: what is at a path,
// following a symbolic link at its end or not.
int ProbePath(const std::string& path, bool followLinks, FileInfo& info);
// The absolute path with no symbolic link and no "." or ".." in it; the file must exist.
int RealPath(const std::string& path, std::string& real);
// What a symbolic link holds, as it holds it.
int ReadLink(const std::string& path, std::string& target);

}  // namespace host::file_io
