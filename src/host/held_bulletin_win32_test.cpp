// The bulletin while the BBS holds it open, on Windows: whichever step meets the holder (opening
// the old bulletin, putting the new one in its place) ends at once with access denied and a reason
// that says so, and leaves the old bulletin whole and no temporary behind. A replaced bulletin
// keeps its hidden, system and archive attributes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/failure_note.h"
#include "host/files_read.h"
#include "host/text_file.h"
#include "host/win32_text.h"
#include "support/fixture.h"

namespace {

constexpr const char* kHeld = "another program holds the file open";

// The BBS showing the bulletin to a caller: open for reading, sharing only what share allows.
struct Holder {
    Holder(const std::string& path, DWORD share) {
        native = CreateFileW(host::win32::WidePath(path).c_str(), GENERIC_READ, share, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(native, INVALID_HANDLE_VALUE) << path;
    }
    ~Holder() { CloseHandle(native); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    HANDLE native = INVALID_HANDLE_VALUE;
};

// Writes a new bulletin over the old one; the code of the first step that fails, 0 for none.
int Replace(const std::string& path) {
    host::ForgetFilesRead();
    host::TextFile bulletin;
    if (int code = host::CreateTextReplacing(bulletin, path)) return code;
    if (int code = host::WriteTextLine(bulletin, "new")) return code;
    return host::CloseText(bulletin);
}

struct HeldCase {
    const char* step;
    DWORD share;  // what the holder lets others do
};

class HeldBulletin : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldBulletin, IsRefusedAtOnceAndStaysWhole) {
    fixture::TempDir dir;
    const std::string bulletin = dir / "TOPPOSTS.ASC";
    fixture::WriteFile(bulletin, "old\r\n");
    {
        Holder bbs(bulletin, GetParam().share);
        EXPECT_EQ(Replace(bulletin), 5);
        EXPECT_EQ(host::LastFailure().reason, kHeld);
    }
    EXPECT_EQ(fixture::ReadFile(bulletin), "old\r\n");
    EXPECT_EQ(fixture::NamesIn(dir.path()), std::vector<std::string>{"TOPPOSTS.ASC"});
    EXPECT_EQ(Replace(bulletin), 0);  // the next night, let go of
    EXPECT_EQ(fixture::ReadFile(bulletin), "new\r\n");
}

INSTANTIATE_TEST_SUITE_P(Steps, HeldBulletin,
                         testing::Values(HeldCase{"OpeningTheOld", FILE_SHARE_READ},
                                         HeldCase{"PuttingTheNewInPlace",
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE}),
                         [](const auto& info) { return std::string(info.param.step); });

TEST(ReplacedBulletin, KeepsItsHiddenSystemAndArchiveAttributes) {
    fixture::TempDir dir;
    const std::string bulletin = dir / "TOPPOSTS.ASC";
    const std::wstring wide = host::win32::WidePath(bulletin);
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    // Each with the archive attribute, which wine gives every file.
    for (DWORD attributes :
         {kKept, DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
          DWORD{FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE}, DWORD{FILE_ATTRIBUTE_ARCHIVE}}) {
        SCOPED_TRACE(attributes);
        fixture::WriteFile(bulletin, "old\r\n");
        ASSERT_TRUE(SetFileAttributesW(wide.c_str(), attributes));
        DWORD kept = GetFileAttributesW(wide.c_str()) & kKept;
        if (kept != attributes) {
            GTEST_SKIP() << "this host's file system keeps attributes " << attributes << " as "
                         << kept;
        }
        ASSERT_EQ(Replace(bulletin), 0);
        EXPECT_EQ(fixture::ReadFile(bulletin), "new\r\n");
        EXPECT_EQ(GetFileAttributesW(wide.c_str()) & kKept, attributes);
        ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL));
    }
}

}  // namespace
