// The rule of every step a path walk takes (path_walk.h), on a host where files have owners who
// are accounts and root is the one that may lead anywhere: whatever an account owns (a
// directory, a symbolic link) may lead only to what that same account owns. An account could
// otherwise steer a run to another's files, root's above all, by a link or a name it puts in its
// own directory.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The owner who may lead anywhere.
constexpr uint32_t kRootOwner = 0;

// Whether a walk that stands on what from owns (the directory it is in, or the link that brought
// it there) may step to what to owns.
constexpr bool MayStep(uint32_t from, uint32_t to) {
    return from == kRootOwner || from == to;
}

// An owner as the sysop reads it in a failure's reason.
inline std::string OwnerText(uint32_t owner) {
    return "uid " + std::to_string(owner);
}

}  // namespace host
