#include <windows.h>

#include "host/os/unfinished_output.h"
#include "host/os/win32_text.h"

namespace host {

namespace {

// A fixed buffer, as for the path noted: the console's control handler, which removes the file
// when the console is closed, runs beside the program's own thread.
wchar_t widePath[4096];

}  // namespace

// In the \\?\ form already, absolute, as every path goes to the file system.
std::string RemovablePath(const std::string& path) {
    return win32::Utf8(win32::WidePath(path));
}

void RemoveFileNow(const char* path) {
    int length =
        MultiByteToWideChar(CP_UTF8, 0, path, -1, widePath, sizeof widePath / sizeof widePath[0]);
    if (length > 0) DeleteFileW(widePath);
}

}  // namespace host
