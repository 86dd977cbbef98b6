// DOS names on Windows: each code page 437 letter is its own UTF-16 letter, the one the console
// shows, and every path reaches the file system in the \\?\ form, so that Windows's own tidying
// (device names, trailing dots and blanks) never changes what the program asked for.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/dos_path.h"
#include "host/file_io.h"
#include "host/files_read.h"
#include "host/text_file.h"
#include "host/win32_console.h"
#include "host/win32_text.h"
#include "support/fixture.h"
#include "support/test_helpers.h"

namespace {

namespace file_io = host::file_io;
using test_helpers::EnvSetting;

std::wstring LastComponent(const std::wstring& path) {
    return path.substr(path.find_last_of(L'\\') + 1);
}

// Every byte from 128 up names the host file by its console glyph, 128 names for 128 bytes, and
// the UTF-16 name comes back as the same UTF-8 text.
TEST(DosNamesWin32, EachCodePage437LetterIsItsUtf16Letter) {
    fixture::TempDir dir;
    EnvSetting driveC("POSTPEAK_DRIVE_C", dir.path());
    std::set<std::wstring> names;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(byte);
        std::string hostPath;
        ASSERT_EQ(
            host::HostPathOf(std::string("C:\\T") + static_cast<char>(byte) + "P.ASC", hostPath),
            0);
        std::wstring wide = host::win32::WidePath(hostPath);
        std::wstring expected = std::wstring(L"T") + host::win32::ConsoleGlyph(byte) + L"P.ASC";
        EXPECT_EQ(LastComponent(wide), expected);
        EXPECT_EQ(host::win32::Utf8(host::win32::Wide(hostPath)), hostPath);
        names.insert(expected);
    }
    EXPECT_EQ(names.size(), 128u);
}

TEST(DosNamesWin32, NamesBeyondAsciiAreWrittenInUtf16) {
    fixture::TempDir dir;
    EnvSetting driveC("POSTPEAK_DRIVE_C", dir.path());
    for (const char* name : {"C:\\T\x94P.ASC", "C:\\T\x81P.ASC"}) {
        host::ForgetFilesRead();
        host::TextFile bulletin;
        ASSERT_EQ(host::CreateTextReplacing(bulletin, name), 0) << name;
        ASSERT_EQ(host::CloseText(bulletin), 0);
    }
    EXPECT_EQ(fixture::NamesIn(dir.path()),
              (std::vector<std::string>{"T\xC3\xB6P.ASC", "T\xC3\xBCP.ASC"}));  // TöP, TüP
}

// The \\?\ form for every path, made absolute and tidied by the program: "." and ".." by their
// text, separators one, a share's \\server\share kept; device names and trailing dots and blanks
// stay the names they are. The device namespace (\\.\) goes as it is.
TEST(DosNamesWin32, EveryPathGoesInTheLongForm) {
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
TEST(DosNamesWin32, NamesWindowsWouldTidyAreFilesOfTheirOwn) {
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
