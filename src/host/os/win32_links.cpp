#include "host/os/win32_links.h"

#include <windows.h>

#include <cstring>
#include <string_view>

#include "host/os/win32_text.h"

namespace host::win32 {

namespace {

// The layout of REPARSE_DATA_BUFFER, which mingw-w64 leaves to the driver kit's headers: a header
// of 8 bytes, then for both kinds four 16-bit fields (where the substitute and the print name lie
// in the path buffer, in bytes), for a symbolic link a 32-bit flags field, then the path buffer.
constexpr size_t kHeader = 8;
constexpr uint32_t kRelative = 1;  // SYMLINK_FLAG_RELATIVE

uint32_t Read32(const std::vector<uint8_t>& data, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, data.data() + at, sizeof value);
    return value;
}
uint16_t Read16(const std::vector<uint8_t>& data, size_t at) {
    uint16_t value = 0;
    std::memcpy(&value, data.data() + at, sizeof value);
    return value;
}

bool NameAt(const std::vector<uint8_t>& data, size_t buffer, size_t offset, size_t length,
            std::wstring& name) {
    if (length % 2 != 0 || buffer + offset + length > data.size()) return false;
    name.assign(length / 2, L'\0');
    std::memcpy(name.data(), data.data() + buffer + offset, length);
    return true;
}

// The NT form of a path as Windows programs write it: \??\C:\X is C:\X, \??\UNC\S\X is \\S\X.
std::wstring Plain(std::wstring name) {
    if (name.rfind(L"\\??\\UNC\\", 0) == 0) return L"\\\\" + name.substr(8);
    if (name.rfind(L"\\??\\", 0) == 0) return name.substr(4);
    return name;
}

}  // namespace

bool LinkTargetOf(const std::vector<uint8_t>& data, std::string& target) {
    if (data.size() < kHeader + 8) return false;
    uint32_t tag = Read32(data, 0);
    bool symbolic = tag == IO_REPARSE_TAG_SYMLINK;
    if (!symbolic && tag != IO_REPARSE_TAG_MOUNT_POINT) return false;
    size_t buffer = kHeader + 8 + (symbolic ? 4 : 0);
    if (data.size() < buffer) return false;
    bool relative = symbolic && (Read32(data, kHeader + 8) & kRelative) != 0;
    std::wstring substitute, print;
    if (!NameAt(data, buffer, Read16(data, kHeader), Read16(data, kHeader + 2), substitute) ||
        !NameAt(data, buffer, Read16(data, kHeader + 4), Read16(data, kHeader + 6), print)) {
        return false;
    }
    // The print name is the one meant for people, and the same path; some tools leave it empty.
    std::wstring name = !print.empty() ? print : Plain(substitute);
    if (name.empty() || (!relative && name.rfind(L"\\??\\", 0) == 0)) name = Plain(name);
    if (name.empty()) return false;
    target = ProgramPath(name);
    return true;
}

}  // namespace host::win32
