// What a Windows link (a symbolic link or a junction, both reparse points) holds, read from the
// reparse data that FSCTL_GET_REPARSE_POINT gives. For file_io_win32.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::win32 {

// The target of the link in data, as the program writes host paths ("/" between components:
// C:/POD/X for an absolute one, ../X for one relative to the link's directory). False for reparse
// data of any other kind, or cut short.
bool LinkTargetOf(const std::vector<uint8_t>& data, std::string& target);

}  // namespace host::win32
