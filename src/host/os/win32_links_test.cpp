// Links on Windows read from their reparse data: symbolic links absolute and relative, and
// junctions, in the form the program writes host paths.
#include "host/os/win32_links.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reparse data as FSCTL_GET_REPARSE_POINT gives it, for a link with these names.
std::vector<uint8_t> ReparseData(DWORD tag, const std::wstring& substitute,
                                 const std::wstring& print, bool relative) {
    bool symbolic = tag == IO_REPARSE_TAG_SYMLINK;
    std::vector<uint8_t> data(8 + 8 + (symbolic ? 4 : 0));
    auto put16 = [&](size_t at, size_t value) {
        auto v = static_cast<uint16_t>(value);
        std::memcpy(data.data() + at, &v, 2);
    };
    std::memcpy(data.data(), &tag, 4);
    put16(8, 0);  // the substitute name first
    put16(10, substitute.size() * 2);
    put16(12, substitute.size() * 2);  // then the print name
    put16(14, print.size() * 2);
    if (symbolic) {
        uint32_t flags = relative ? 1 : 0;
        std::memcpy(data.data() + 16, &flags, 4);
    }
    for (const std::wstring* name : {&substitute, &print}) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(name->data());
        data.insert(data.end(), bytes, bytes + name->size() * 2);
    }
    put16(4, data.size() - 8);
    return data;
}

TEST(Win32Links, TargetsAsTheProgramWritesHostPaths) {
    struct LinkCase {
        const char* what;
        std::vector<uint8_t> data;
        bool read;
        std::string target;
    };
    const LinkCase cases[] = {
        {"absolute symbolic link",
         ReparseData(IO_REPARSE_TAG_SYMLINK, L"\\??\\C:\\POD\\BULL\\TOP.ASC",
                     L"C:\\POD\\BULL\\TOP.ASC", false),
         true, "C:/POD/BULL/TOP.ASC"},
        {"relative symbolic link",
         ReparseData(IO_REPARSE_TAG_SYMLINK, L"..\\BULL\\TOP.ASC", L"..\\BULL\\TOP.ASC", true),
         true, "../BULL/TOP.ASC"},
        {"no print name", ReparseData(IO_REPARSE_TAG_SYMLINK, L"\\??\\D:\\X", L"", false), true,
         "D:/X"},
        {"a share", ReparseData(IO_REPARSE_TAG_SYMLINK, L"\\??\\UNC\\bbs\\c\\X", L"", false), true,
         "//bbs/c/X"},
        {"junction", ReparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\C:\\POD", L"C:\\POD", false),
         true, "C:/POD"},
        {"another kind of reparse point",
         ReparseData(0x80000013,  // a file of deduplication
                     L"\\??\\C:\\X", L"C:\\X", false),
         false, ""},
        {"cut short", std::vector<uint8_t>(10, 0), false, ""},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string target;
        EXPECT_EQ(host::win32::LinkTargetOf(c.data, target), c.read);
        EXPECT_EQ(target, c.target);
    }
    // Names that run past the data are no link.
    std::vector<uint8_t> cut = ReparseData(IO_REPARSE_TAG_SYMLINK, L"\\??\\C:\\X", L"C:\\X", false);
    cut.resize(cut.size() - 4);
    std::string target;
    EXPECT_FALSE(host::win32::LinkTargetOf(cut, target));
}

}  // namespace
