// DOS names on Windows: each code page 437 letter is its own UTF-16 letter, the one the console
// shows, so that two DOS names are two files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/files/dos_path.h"
#include "host/files/files_read.h"
#include "host/files/text_file.h"
#include "host/os/win32_text.h"
#include "host/screen/console_cells.h"
#include "support/fixture.h"
#include "support/test_helpers.h"

namespace {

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
        std::wstring expected =
            std::wstring(L"T") + host::ConsoleGlyph(static_cast<uint8_t>(byte)) + L"P.ASC";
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

}  // namespace
