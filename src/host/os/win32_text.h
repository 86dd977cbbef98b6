// Texts between the program and the wide-character Windows API. The program's texts are UTF-8:
// the executables' manifest (win32_utf8.manifest) makes UTF-8 the process's code page, so that
// the command line and the environment arrive in it too. For the *_win32.cpp files of the host.
#pragma once

#include <string>
#include <string_view>

namespace host::win32 {

// UTF-16 of a UTF-8 text. A text that is not UTF-8 (a name in a DOS code page, on a Windows older
// than the manifest's code page) is taken in the process's ANSI code page, as a DOS emulator on
// Windows hands such names to the host.
std::wstring Wide(std::string_view text);
// UTF-8 of a UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view text);

// A path as the wide file API takes it, with "\" between its components. One of MAX_PATH
// characters or more is made absolute and given the \\?\ prefix (\\?\UNC\ for a share), so that
// it is not cut; shorter ones go as written.
std::wstring WidePath(const std::string& path);
// The reverse of that prefix and "\" as "/" between components, as the portable host code splits
// paths at "/": \\?\C:\POD\X becomes C:/POD/X, \\?\UNC\server\share\X //server/share/X.
std::string ProgramPath(std::wstring_view path);

}  // namespace host::win32
