#include "host/os/win32_text.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace host::win32 {

namespace {

// Paths this long do not fit the API's plain form; a directory must leave room for an 8.3 name.
constexpr size_t kLongPath = MAX_PATH - 12;

std::wstring Converted(UINT codePage, DWORD flags, std::string_view text) {
    if (text.empty() || text.size() > INT_MAX) return std::wstring();
    int size = static_cast<int>(text.size());
    int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
    return wide;
}

bool StartsWith(std::wstring_view text, std::wstring_view start) {
    return text.substr(0, start.size()) == start;
}

}  // namespace

std::wstring Wide(std::string_view text) {
    std::wstring wide = Converted(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    if (wide.empty() && !text.empty()) wide = Converted(CP_ACP, 0, text);
    return wide;
}

std::string Utf8(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return std::string();
    int size = static_cast<int>(text.size());
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring WidePath(const std::string& path) {
    std::wstring wide = Wide(path);
    // The program joins paths with "/", which the prefixed form would take for part of a name.
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    if (wide.size() < kLongPath || StartsWith(wide, L"\\\\?\\")) return wide;
    // The prefix turns off the API's own tidying of the path (separators, "." and ".."), so the
    // path is made absolute and tidied first.
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return wide;
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (length == 0 || length >= full.size()) return wide;
    full.resize(length);
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string ProgramPath(std::wstring_view path) {
    std::wstring plain;
    if (StartsWith(path, L"\\\\?\\UNC\\")) {
        plain = L"\\\\" + std::wstring(path.substr(8));
    } else if (StartsWith(path, L"\\\\?\\")) {
        plain = path.substr(4);
    } else {
        plain = path;
    }
    std::replace(plain.begin(), plain.end(), L'\\', L'/');
    return Utf8(plain);
}

}  // namespace host::win32
