/*
 * Each path goes through WidePath to a wide-character Windows call, and results come back as plain
 * values. HeldOpen keeps its handle from construction to destruction, so the sharing limits it
 * sets last exactly as long as the object.
 */
#include <windows.h>

#include "host/os/win32_text.h"
#include "support/host_calls.h"

namespace fixture {

char FreeDriveLetter() {
    DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter) {
        // Bit 0 stands for A, so Q is tested at bit 16.
        if ((drives & (1UL << (letter - 'A'))) == 0) return letter;
    }
    return 0;
}

bool MakeLongDirectory(const std::string& path) {
    return CreateDirectoryW(host::win32::WidePath(path).c_str(), nullptr) != 0;
}

bool WriteLongFile(const std::string& path, const std::string& bytes) {
    // CREATE_NEW makes the call fail when the file already exists, so nothing is overwritten.
    HANDLE file = CreateFileW(host::win32::WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool wrote =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return wrote;
}

// FILE_SHARE_DELETE is left out, which is what blocks deletion and renaming. A failed open shows
// only through held().
HeldOpen::HeldOpen(const std::string& path, bool shareWrite)
    : handle_(CreateFileW(host::win32::WidePath(path).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | (shareWrite ? FILE_SHARE_WRITE : 0), nullptr,
                          OPEN_EXISTING, 0, nullptr)) {}

HeldOpen::~HeldOpen() {
    if (held()) CloseHandle(handle_);
}

bool HeldOpen::held() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

unsigned long AttributesOf(const std::string& path) {
    return GetFileAttributesW(host::win32::WidePath(path).c_str());
}

bool SetAttributesOf(const std::string& path, unsigned long attributes) {
    return SetFileAttributesW(host::win32::WidePath(path).c_str(), attributes) != 0;
}

}  // namespace fixture
