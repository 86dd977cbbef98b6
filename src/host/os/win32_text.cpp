#include "host/os/win32_text.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <vector>

namespace host::win32 {

namespace {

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

// How long the root of a path is: 2 for a drive's (C:), the whole \\server\share of a share's, 0
// for none.
size_t RootLength(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return 2;
    if (!StartsWith(path, L"\\\\")) return 0;
    size_t at = path.find_first_not_of(L'\\', 2);  // the server's name
    for (int part = 0; part < 2 && at != std::wstring::npos; ++part) {
        at = path.find(L'\\', at);
        if (part == 0 && at != std::wstring::npos) at = path.find_first_not_of(L'\\', at);
    }
    return at == std::wstring::npos ? path.size() : at;
}

// The process's working directory as Windows gives it (C:\X, \\server\share\X).
std::wstring WorkingDirectory() {
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return std::wstring();
    std::wstring directory(length, L'\0');
    length = GetCurrentDirectoryW(length, directory.data());
    if (length == 0 || length >= directory.size()) return std::wstring();
    directory.resize(length);
    if (StartsWith(directory, L"\\\\?\\UNC\\")) return L"\\\\" + directory.substr(8);
    if (StartsWith(directory, L"\\\\?\\")) return directory.substr(4);
    return directory;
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
    if (wide.empty() || StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\")) {
        return wide;
    }
    // Made absolute: from the working directory, or from its drive's (or share's) root for a
    // path from the root alone; C:X from drive C's working directory where that is the process's
    // own drive, else from drive C's root.
    std::wstring absolute = wide;
    size_t rootLength = RootLength(wide);
    bool fromRoot = wide.size() > rootLength && wide[rootLength] == L'\\';
    if (rootLength == 0 || (rootLength == 2 && !fromRoot)) {
        std::wstring here = WorkingDirectory();
        size_t hereRoot = RootLength(here);
        if (rootLength == 0) {
            absolute = fromRoot ? here.substr(0, hereRoot) + wide : here + L"\\" + wide;
        } else if (hereRoot == 2 && towupper(here[0]) == towupper(wide[0])) {
            absolute = here + L"\\" + wide.substr(2);
        } else {
            absolute = wide.substr(0, 2) + L"\\" + wide.substr(2);
        }
        rootLength = RootLength(absolute);
    }
    std::wstring root = absolute.substr(0, rootLength);
    std::wstring rest = absolute.substr(rootLength);
    // "." and ".." by their text, never above the root; empty components (separators in a row)
    // dropped; every other name kept as it is, trailing dots and blanks and device names too.
    std::vector<std::wstring> parts;
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos) end = rest.size();
        std::wstring part = rest.substr(start, end - start);
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::wstring full =
        StartsWith(root, L"\\\\") ? L"\\\\?\\UNC\\" + root.substr(2) : L"\\\\?\\" + root;
    for (const std::wstring& part : parts) full += L"\\" + part;
    if (parts.empty()) full += L"\\";
    return full;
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
