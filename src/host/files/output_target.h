// Where a file that the run writes (the bulletin, RUNERROR.LOG) goes on a host where others may
// write the same directories: the directory held open and the name in it, found without trusting
// a symbolic link that someone else planted there.
#pragma once

#include <string>

#include "host/os/file_io.h"

namespace host {

struct OutputTarget {
    file_io::Handle directory = file_io::kNoHandle;  // held until LetGoOfTarget
    std::string directoryPath;                       // the host path that led to it
    std::string name;
    bool exists = false;
    file_io::FileInfo info;  // what is at the name, when it exists: never a symbolic link
};

// Finds the target of a host path. A symbolic link at the name is followed only when it belongs to
// the running user or to the owner of the directory that holds it (the rule of Linux's
// protected_symlinks, here in every directory), and only to a name that exists: a dangling link
// never leads to a new file. Returns 0, or the run-time error code with nothing held: 3 when the
// directory is not there, 5 for a link that is not followed or a name that is a directory.
int FindOutputTarget(const std::string& hostPath, OutputTarget& target);
void LetGoOfTarget(OutputTarget& target);

// A host path's directory and last component.
std::string DirectoryOf(const std::string& path);
std::string NameOf(const std::string& path);

// The temporary names of the files made for a target, before their six unique characters: kept
// here, beside the target, for the run that makes them and the one that clears what was left.
std::string TemporaryPrefix(const std::string& targetName);

}  // namespace host
