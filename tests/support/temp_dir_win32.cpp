// fixture::TempDir on Windows, which has no mkdtemp: a new directory of a random name under the
// temporary directory, removed with all it holds through the wide API, so that names beyond
// MAX_PATH and read-only files go too.
#include <windows.h>

#include <random>
#include <stdexcept>
#include <string>

#include "support/fixture.h"

namespace fixture {

namespace {

std::wstring Wide(const std::string& text) {
    int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        nullptr, nullptr);
    return text;
}

// Everything below directory (a \\?\ path) and then the directory itself.
void RemoveTree(const std::wstring& directory) {
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW((directory + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = directory + L"\\" + name;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            }
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                RemoveTree(path);
            } else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveDirectoryW(path.c_str());
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    // A file a program has just let go of may linger a moment before its directory empties.
    for (int attempt = 0; attempt < 50 && !RemoveDirectoryW(directory.c_str()); ++attempt) {
        if (GetLastError() != ERROR_DIR_NOT_EMPTY) break;
        Sleep(10);
    }
}

}  // namespace

TempDir::TempDir() {
    wchar_t base[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, base);
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary directory");
    static std::mt19937_64 random{std::random_device{}() ^ GetCurrentProcessId()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path =
            base + std::wstring(L"postpeak-") + std::to_wstring(random() % 1000000000);
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            path_ = Narrow(path);
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("no temporary directory could be made");
}

TempDir::~TempDir() {
    wchar_t full[MAX_PATH + 1];
    DWORD length = GetFullPathNameW(Wide(path_).c_str(), MAX_PATH + 1, full, nullptr);
    if (length == 0 || length > MAX_PATH) return;
    RemoveTree(L"\\\\?\\" + std::wstring(full, length));
}

}  // namespace fixture
