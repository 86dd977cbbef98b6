/*
 * Matches a path component's stem against the DOS devices and refuses writing to one other than
 * NUL.
 */
#include "host/files/dos_device.h"

#include "host/files/case_fold.h"
#include "host/files/dos_path.h"
#include "host/files/failure_note.h"
#include "host/os/run_codes.h"

namespace host {

DosDevice DosDeviceOf(std::string_view component) {
    std::string_view base = component.substr(0, component.find('.'));
    // For a stem of blanks only, npos + 1 wraps to 0, so base is empty and names no device.
    base = base.substr(0, base.find_last_not_of(' ') + 1);
    if (SameIgnoringCase(base, "NUL")) return DosDevice::Null;
    if (SameIgnoringCase(base, "CON") || SameIgnoringCase(base, "PRN") ||
        SameIgnoringCase(base, "AUX"))
        return DosDevice::Other;
    // The length check keeps base[3] in range; COM and LPT10 fail it.
    if (base.size() == 4 &&
        (SameIgnoringCase(base.substr(0, 3), "COM") ||
         SameIgnoringCase(base.substr(0, 3), "LPT")) &&
        base[3] >= '1' && base[3] <= '9') {
        return DosDevice::Other;
    }
    return DosDevice::None;
}

int WrittenDosDevice(const std::string& dosPath, DosDevice& device) {
    device = DosDeviceOf(LastDosComponent(dosPath));
    // NUL returns 0 too, so callers must check device.
    if (device != DosDevice::Other) return 0;
    return NoteFailure(kAccessDenied, "", dosPath, "", "a DOS device name");
}

}  // namespace host
