#include <windows.h>

#include "host/os/unfinished_output.h"

namespace host {

namespace {

// Fixed buffers, as for the path noted: the console's control handler, which removes the file
// when the console is closed, runs beside the program's own thread.
wchar_t widePath[4096];
wchar_t fullPath[4096 + 8] = L"\\\\?\\";

}  // namespace

void RemoveFileNow(const char* path) {
    int length =
        MultiByteToWideChar(CP_UTF8, 0, path, -1, widePath, sizeof widePath / sizeof widePath[0]);
    if (length <= 0) return;
    if (length < MAX_PATH - 12) {
        DeleteFileW(widePath);
        return;
    }
    // A long path goes with the \\?\ prefix, which wants it absolute and tidied.
    DWORD room = sizeof fullPath / sizeof fullPath[0] - 4;
    DWORD full = GetFullPathNameW(widePath, room, fullPath + 4, nullptr);
    if (full > 0 && full < room && fullPath[4] != L'\\') DeleteFileW(fullPath);
}

}  // namespace host
