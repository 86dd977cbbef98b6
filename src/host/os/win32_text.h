// Texts between the program and the wide-character Windows API. The program's texts are UTF-8:
// the executables' manifest (win32_utf8.manifest) makes UTF-8 the process's code page, so that
// the command line and the environment arrive in it too. For the *_win32.cpp files of the host.
#pragma once

#include <string>
#include <string_view>

namespace host::win32 {

// UTF-16 of a UTF-8 text. A text that is not UTF-8 (the environment or the command line on a
// Windows older than the manifest's code page) is taken in the process's ANSI code page. DOS names
// come here as the UTF-8 of their code page 437 letters (Cp437Name), never as their bytes.
std::wstring Wide(std::string_view text);
// UTF-8 of a UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view text);

// A path as the wide file API takes it, whatever its length: made absolute (from the working
// directory) and tidied by the program itself ("." and ".." by their text, separators one, "\"
// between components), then given the \\?\ prefix (\\?\UNC\ for a share), which takes every
// name as it is. Windows's own tidying (GetFullPathNameW) would make a device of NUL.ASC and drop
// trailing dots and blanks. A path in that form already, or in the device namespace (\\.\), goes
// as it is.
std::wstring WidePath(const std::string& path);
// The reverse of that prefix and "\" as "/" between components, as the portable host code splits
// paths at "/": \\?\C:\POD\X becomes C:/POD/X, \\?\UNC\server\share\X //server/share/X.
std::string ProgramPath(std::wstring_view path);

}  // namespace host::win32
