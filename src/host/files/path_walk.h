// A host path reached one component at a time, on a host where others may write the directories
// on the way. Each step is opened in the directory before it, without following a link, and its
// owner read from what was opened, so that a component swapped while the walk goes on is the one
// judged; no path is ever resolved again as a whole. Every step keeps walk_rule.h's rule: from
// what an account owns (the directory the walk is in, or the link that brought it there) only to
// what that account owns, unless root owns the first. A symbolic link's target is walked the same
// way, from the root when it is absolute, else from the link's directory, its first step judged
// against the link's owner.
#pragma once

#include <cstdint>
#include <string>

#include "host/files/output_target.h"
#include "host/os/file_io.h"

namespace host {

enum class WalkEnd {
    FileToWrite,  // the last component is a file (or nothing yet): its directory is held open for
                  // making, replacing and listing files in it and for syncing
    FileToRead,   // the same, its directory held for opening the file alone
    Directory,    // the last component is a directory, held for opening files in it
    DirectoryToList,  // the same, held for listing it alone
};

// Walks a host path. For a file the target holds the directory of the last component and what is at
// that name, a symbolic link there followed only to something that exists (a dangling link never
// leads to a new file); for Directory it holds the directory itself and an empty name. Returns 0,
// or the run-time error code with nothing held and the failure noted: 3 for a directory on the way
// that is not there, 5 for a step the rule refuses (the reason names both sides and their owners),
// for a name that is a directory where a file is wanted, or for a link to nothing.
int WalkPath(const std::string& hostPath, WalkEnd end, OutputTarget& target);

// The same for a file to read, name in a directory already held (a node's log directory), whose
// owner is directoryOwner: the step to the name is judged against that owner.
int WalkNameIn(const OutputTarget& directory, const std::string& name, OutputTarget& target);

// Whether the last walk ended at a step that the rule refused, rather than at a name that is not
// there or cannot be opened: a lookup that ignores case may then take another name.
bool RefusedByTheRule();

}  // namespace host
