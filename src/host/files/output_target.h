// Where a file that the run writes (the bulletin, RUNERROR.LOG) goes on a host where others may
// write the same directories: the directory held open and the name in it, found without trusting
// a directory or link that someone else planted on the way.
#pragma once

#include <string>

#include "host/os/file_io.h"

namespace host {

struct OutputTarget {
    file_io::Handle directory = file_io::kNoHandle;  // held until LetGoOfTarget
    std::string directoryPath;                       // the host path that led to it
    uint32_t directoryOwner = 0;
    std::string name;
    bool exists = false;
    file_io::FileInfo info;  // what is at the name, when it exists: never a symbolic link
    // The name is a link that only the host can follow, to what has no path (a pipe that is
    // standard input, reached as /dev/stdin): info is what it leads to.
    bool followedByHost = false;
};

// Finds the target of a host path. On POSIX the path is walked a component at a time
// (path_walk.h): no step from what one account owns to what another owns, unless root owns the
// first, and a symbolic link at the name followed only to a name that exists. On Windows, which
// takes no step alone, a link at the name is followed only when it belongs to the running user
// or to the owner of the folder that holds it. Returns 0, or the run-time error code with nothing
// held: 3 when a directory on the way is not there, 5 for a step or link that is not followed or
// a name that is a directory.
int FindOutputTarget(const std::string& hostPath, OutputTarget& target);
void LetGoOfTarget(OutputTarget& target);

// A host path's directory and last component.
std::string DirectoryOf(const std::string& path);
std::string NameOf(const std::string& path);

// The temporary names of the files made for a target, before their six unique characters: kept
// here, beside the target, for the run that makes them and the one that clears what was left.
std::string TemporaryPrefix(const std::string& targetName);

}  // namespace host
