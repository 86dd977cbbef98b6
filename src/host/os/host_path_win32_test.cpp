// Host paths on Windows: which ones stand by themselves, and how a failure line shows them.
#include "host/os/host_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostPathWin32, AbsoluteWithADriveAShareOrARoot) {
    for (const char* path :
         {"C:\\POD", "c:/pod", "C:POD", "\\\\bbs\\c", "//bbs/c", "\\POD", "/pod"}) {
        EXPECT_TRUE(host::IsAbsoluteHostPath(path)) << path;
    }
    for (const char* path : {"POD", "POD\\X", ".", "..\\X", ""}) {
        EXPECT_FALSE(host::IsAbsoluteHostPath(path)) << path;
    }
}

TEST(HostPathWin32, ShownWithBackslashesAsWindowsWritesThem) {
    struct ShownCase {
        const char* text;
        const char* shown;
    };
    const ShownCase cases[] = {
        {"host D:\\DOS\\C/POD/BULL/TOP.ASC: no directory POD/BULL",
         "host D:\\DOS\\C\\POD\\BULL\\TOP.ASC: no directory POD\\BULL"},
        {"host C:\\/TOP.ASC", "host C:\\TOP.ASC"},  // the root joined to a name
        {"host //bbs/c/POD", "host \\\\bbs\\c\\POD"},
        {"host \\\\bbs\\c\\\\POD", "host \\\\bbs\\c\\POD"},
        {"no directory Z:\\srv\\nowhere (POSTPEAK_DRIVE_F)",
         "no directory Z:\\srv\\nowhere (POSTPEAK_DRIVE_F)"},
        {"permission denied", "permission denied"},
    };
    for (const ShownCase& c : cases) EXPECT_EQ(host::ShownHostText(c.text), c.shown) << c.text;
}

}  // namespace
