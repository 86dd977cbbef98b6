/*
 * Narrows a directory listing to leftover files in two stages: a cheap test of each name's shape,
 * then a probe, open and lock of each candidate. A failure at any step passes over that file
 * alone, and the loop goes on to the next.
 */
#include "host/files/leftover_temporaries.h"

#include <string>
#include <vector>

#include "host/os/file_io.h"

namespace host {

namespace {

constexpr size_t kUniqueCharacters = 6;

// Spelled out as ASCII ranges, so the locale has no say and a negative char is simply refused.
bool IsAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
    // The length must match exactly: after a 10-character prefix only 16-character names pass.
    // rfind from position 0 tests the start alone.
    if (name.size() != prefix.size() + kUniqueCharacters || name.rfind(prefix, 0) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (!IsAlphanumeric(name[i])) return false;
    }
    return true;
}

bool SameFile(const file_io::FileInfo& a, const file_io::FileInfo& b) {
    return a.device == b.device && a.inode == b.inode;
}

void RemoveIfLeftOver(const OutputTarget& target, const std::string& name, uint32_t owner) {
    file_io::FileInfo info;
    // This info is also the identity that the probe under the lock is compared with.
    if (file_io::ProbeIn(target.directory, name, info) != 0 ||
        info.kind != file_io::FileKind::Regular ||
        (info.owner != file_io::RunningUser() && info.owner != owner)) {
        return;
    }
    file_io::Handle handle = file_io::kNoHandle;
    if (file_io::OpenIn(target.directory, name, file_io::OpenMode::Read, handle) != 0) return;
    file_io::FileInfo locked;
    // The lock is free only when the run that made the file is gone; and the name must still be
    // that file's, not one made since.
    if (file_io::Lock(handle, 0) == 0 && file_io::ProbeIn(target.directory, name, locked) == 0 &&
        SameFile(info, locked)) {
        // Removed before the handle is let go, while the lock is still held.
        file_io::RemoveIn(target.directory, name);
    }
    file_io::LetGo(handle);
}

}  // namespace

void RemoveLeftoverTemporaries(const OutputTarget& target, uint32_t owner) {
    std::vector<std::string> names;
    if (file_io::ListIn(target.directory, names) != 0) return;
    std::string prefix = TemporaryPrefix(target.name);
    for (const std::string& name : names) {
        if (IsTemporaryName(name, prefix)) RemoveIfLeftOver(target, name, owner);
    }
}

}  // namespace host
