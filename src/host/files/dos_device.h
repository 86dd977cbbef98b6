// DOS device names. Inside the emulator DOS opens its device for such a name, with any extension
// and in any directory, so the BBS never sees a file of that name: the program writes none on the
// host either, and never a port.
#pragma once

#include <string>
#include <string_view>

namespace host {

enum class DosDevice {
    None,   // a name like any other
    Null,   // NUL: takes what is written and keeps nothing
    Other,  // CON, PRN, AUX, COM1-COM9, LPT1-LPT9
};

// The device a component of a DOS path names: its part before the first dot, without trailing
// blanks, in any case.
DosDevice DosDeviceOf(std::string_view component);

// For a DOS path whose directory was found (HostPathOf gave 0), where a file the run writes goes:
// its last component decides. Returns 0 with device set, or kAccessDenied, noted ("a DOS device
// name"), for a device other than NUL.
int WrittenDosDevice(const std::string& dosPath, DosDevice& device);

}  // namespace host
