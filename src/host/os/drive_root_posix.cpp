/*
 * Gives every letter an empty root, leaving unmapped drives without a place.
 */
#include "host/os/drive_root.h"

namespace host {

std::string UnmappedDriveRoot(char) {
    return std::string();
}

}  // namespace host
