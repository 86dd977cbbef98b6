// The files the run has opened for reading (the configuration, every STATUS.DAT and MBOARDS.DAT,
// every sysop log), so that nothing the run writes ever lands on one of them: the program changes
// none of the BBS's files.
#pragma once

#include "host/os/file_io.h"

namespace host {

// Remembers the file as one the run read; OpenChecked notes every file it opens for reading.
void NoteFileRead(const file_io::FileInfo& info);
// Whether the file (by device and inode, so whatever name or link leads to it) is one of them.
bool IsFileRead(const file_io::FileInfo& info);
#ifdef POSTPEAK_TEST_HOOKS
// Forgets them all, for tests that act as many runs in one process (where a file removed since
// may leave its inode number to another). The test build's only.
void ForgetFilesRead();
#endif

}  // namespace host
