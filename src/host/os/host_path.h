// Host paths as the host itself reads and writes them. The portable host code joins and splits
// host paths at "/", which both hosts take; Windows also takes "\" and a drive letter, and shows
// its paths with "\" between the components.
#pragma once

#include <string>

namespace host {

// A name under a host directory, joined with "/", which both hosts take: nothing between them
// where the directory ends in one already (the root, "/") or is empty (the working directory).
inline std::string HostPathIn(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// Whether a host path does not start from the working directory: from the root on POSIX; on
// Windows also with a drive letter (C:\X, C:X) or a share (\\server\share).
bool IsAbsoluteHostPath(const std::string& path);

// A host path (or a text of them) as the host shows it: as it is on POSIX; on Windows with "\" for
// every "/" and a run of separators made one, but for the two that start a share's path. Never
// for a reason in the system's words, whose slashes are its own ("input/output error").
std::string ShownHostText(const std::string& text);

// Whether the host's file names are bytes (POSIX), so that a DOS name in code page 437 may stand
// on it as its own bytes; on Windows names are UTF-16, and such a name stands only in its letters.
bool HostNamesAreBytes();

}  // namespace host
