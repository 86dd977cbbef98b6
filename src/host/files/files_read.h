// The files the run has opened for reading (the configuration, every STATUS.DAT and MBOARDS.DAT,
// every sysop log) and those it has been told of, so that nothing the run writes ever lands on
// one of them: the program changes none of the BBS's files, and the error report neither them
// nor the bulletin, which in turn never replaces the error log.
#pragma once

#include <string>

#include "host/os/file_io.h"

namespace host {

// Remembers the file as one the run read; OpenChecked notes every file it opens for reading.
void NoteFileRead(const file_io::FileInfo& info);
// Whether the file (by device and inode, so whatever name or link leads to it) is one of them.
bool IsFileRead(const file_io::FileInfo& info);
// Remembers a DOS path of a file the run has been told of, read yet or not: a node's STATUS.DAT
// from the configuration, MBOARDS.DAT and the logs from a STATUS.DAT, the bulletin.
void NoteFileNamed(const std::string& dosPath);
// Whether the file is one the run has read or been told of, under whatever name or link.
// Leaves the last failure's note as it was.
bool IsFileReadOrNamed(const file_io::FileInfo& info);

// The log that the error report appends to, at a DOS path from the working directory
// (RUNERROR.LOG), which the bulletin never replaces.
void NameErrorLog(const std::string& dosPath);
// Whether a file the run would write, name in the directory held (dos_path.h's lookup found it
// there, maybe under another case) and info when it exists, is that log: its name in the working
// directory, ignoring case, or the very file under another name or link. Leaves the last
// failure's note as it was.
bool IsTheErrorLog(file_io::Handle directory, const std::string& name, bool exists,
                   const file_io::FileInfo& info);

#ifdef POSTPEAK_TEST_HOOKS
// Forgets them all, for tests that act as many runs in one process (where a file removed since
// may leave its inode number to another). The test build's only.
void ForgetFilesRead();
#endif

}  // namespace host
