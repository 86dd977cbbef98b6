// Paths on Windows reach the file system in the \\?\ form, whatever their length, so that
// Windows's own tidying (device names, trailing dots and blanks) never changes what the program
// asked for.
#include "host/os/win32_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/os/file_io.h"
#include "support/fixture.h"

namespace {

namespace file_io = host::file_io;

// The \\?\ form for every path, made absolute and tidied by the program: "." and ".." by their
// text, separators one, a share's \\server\share kept; device names and trailing dots and blanks
// stay the names they are. The device namespace (\\.\) goes as it is.
TEST(Win32Text, EveryPathGoesInTheLongForm) {
    std::string here;
    ASSERT_EQ(file_io::WorkingDirectory(here), 0);
    std::wstring cwd = host::win32::Wide(here);
    if (cwd.back() == L'\\') cwd.pop_back();
    const struct {
        const char* path;
        std::wstring wide;
    } cases[] = {
        {"C:\\POD\\NUL.ASC", L"\\\\?\\C:\\POD\\NUL.ASC"},
        {"C:/POD//./BULLETS/../TOP. ", L"\\\\?\\C:\\POD\\TOP. "},
        {"C:\\..\\POD", L"\\\\?\\C:\\POD"},
        {"C:\\", L"\\\\?\\C:\\"},
        {"c:/", L"\\\\?\\c:\\"},
        {"//server/share/dir/../x", L"\\\\?\\UNC\\server\\share\\x"},
        {"\\\\server\\share\\..\\..\\x", L"\\\\?\\UNC\\server\\share\\x"},
        {"\\\\?\\C:\\AS IS\\.", L"\\\\?\\C:\\AS IS\\."},
        {"\\\\.\\pipe\\name", L"\\\\.\\pipe\\name"},
        {"CON", L"\\\\?\\" + cwd + L"\\CON"},
        {"a/./b/..", L"\\\\?\\" + cwd + L"\\a"},
        {"\\ROOT", L"\\\\?\\" + cwd.substr(0, 2) + L"\\ROOT"},
    };
    for (const auto& c : cases) EXPECT_EQ(host::win32::WidePath(c.path), c.wide) << c.path;
}

// A file named as Windows would tidy it is made under that very name.
TEST(Win32Text, NamesWindowsWouldTidyAreFilesOfTheirOwn) {
    fixture::TempDir dir;
    for (const char* name : {"NUL.ASC", "COM1", "TOP.", "TOP "}) {
        SCOPED_TRACE(name);
        file_io::Handle handle = file_io::kNoHandle;
        ASSERT_EQ(file_io::Open(dir / name, file_io::OpenMode::CreateAppend, handle), 0);
        ASSERT_EQ(file_io::WriteAll(handle, "x", 1, file_io::WriteKind::Data), 0);
        EXPECT_EQ(file_io::Close(handle), 0);
        file_io::FileInfo info;
        EXPECT_EQ(file_io::ProbePath(dir / name, true, info), 0);
        EXPECT_EQ(info.kind, file_io::FileKind::Regular);
        EXPECT_EQ(info.size, 1);
    }
    EXPECT_EQ(fixture::NamesIn(dir.path()),
              (std::vector<std::string>{"COM1", "NUL.ASC", "TOP ", "TOP."}));
}

}  // namespace
