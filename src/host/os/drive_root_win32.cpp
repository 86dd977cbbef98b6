#include <windows.h>

#include "host/os/drive_root.h"

namespace host {

std::string UnmappedDriveRoot(char letter) {
    if (letter < 'A' || letter > 'Z') return std::string();
    // Bit 0 stands for A, so C tests bit 2 and gives "C:\".
    if ((GetLogicalDrives() & (1UL << (letter - 'A'))) == 0) return std::string();
    return std::string(1, letter) + ":\\";
}

}  // namespace host
