#include "host/files/failure_note.h"
#include "host/files/path_on_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "host/os/host_path.h"
#include "host/os/run_codes.h"
#include "support/fixture.h"
#include "support/test_helpers.h"

namespace {

struct TextCase {
    const char* name;
    host::FailureNote note;
    std::string text;
};

// The parenthesis of a failure line as the host shows it: with backslashes on Windows.
std::string Shown(const std::string& text) {
    return host::ShownHostText(text);
}

TEST(FailureNote, TextNamesTheOperationThePathsAndTheReason) {
    const TextCase cases[] = {
        {"everything",
         {3, "creating", "C:\\POD\\BULL\\TOP.ASC", "/srv/dos/c/pod/BULL/TOP.ASC",
          "no directory pod/BULL"},
         "creating C:\\POD\\BULL\\TOP.ASC" + Shown(" (host /srv/dos/c/pod/BULL/TOP.ASC") +
             ": no directory pod/BULL)"},
        // The reason as it was worded: a slash of its own stays a slash on every host.
        {"reason with a slash",
         {29, "writing", "C:\\TOP.ASC", "/srv/dos/c/TOP.ASC", "input/output error"},
         "writing C:\\TOP.ASC" + Shown(" (host /srv/dos/c/TOP.ASC") + ": input/output error)"},
        {"no host path",
         {15, "opening", "D:\\X", "", "drive D: has no mapping"},
         "opening D:\\X (drive D: has no mapping)"},
        {"no reason", {5, "opening", "X", "/x", ""}, "opening X" + Shown(" (host /x)")},
        {"nothing but the operation", {101, "writing", "", "", ""}, "writing"},
        // The DOS side is code page 437; the host's bytes are shown as they are.
        {"code page 437",
         {2, "opening",
          "C:\\M\x9A"
          "LL",
          "/c/M\xC3\x9CLL", "no such file"},
         "opening C:\\MÜLL" + Shown(" (host /c/MÜLL: no such file)")},
        // Control characters reach no terminal: glyphs on the DOS side, "?" on the host's.
        {"control characters",
         {2, "opening", "C:\\\x1b[2J", "/c/\x1b[2J", "no such file"},
         "opening C:\\←[2J" + Shown(" (host /c/?[2J: no such file)")},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::FailureText(c.note), c.text);
    }
}

TEST(FailureNote, TheOperationCompletesTheNoteOfTheLayerBelow) {
    host::NoteFailure(kPathNotFound, "", "C:\\X\\Y", "/c/X/Y", "no directory X");
    EXPECT_EQ(host::NoteOperation(kPathNotFound, "opening", "C:\\X\\Y"), kPathNotFound);
    EXPECT_EQ(host::FailureText(host::LastFailure()),
              "opening C:\\X\\Y" + Shown(" (host /c/X/Y: no directory X)"));

    // A note of another failure, or one complete already, is no part of this one.
    host::NoteFailure(kFileNotFound, "", "", "/c/a", "no such file");
    host::NoteOperation(kAccessDenied, "opening", "C:\\B");
    EXPECT_EQ(host::FailureText(host::LastFailure()), "opening C:\\B");
    host::NoteOperation(kAccessDenied, "creating", "C:\\C");
    EXPECT_EQ(host::FailureText(host::LastFailure()), "creating C:\\C");
    host::ClearFailureNote();
    EXPECT_EQ(host::LastFailure().code, 0);
}

TEST(FailureNote, HostPathsFromTheWorkingDirectoryAreShownWhole) {
    fixture::TempDir dir;
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    host::NoteHostFailure(kAccessDenied, "opening", "X.CFG", "x.cfg", EACCES);
    std::filesystem::current_path(old);
    EXPECT_EQ(host::LastFailure().hostPath,
              std::filesystem::canonical(dir.path()).string() + "/x.cfg");
    EXPECT_EQ(host::LastFailure().reason, "permission denied");
}

TEST(FailureNote, PathOnHostTellsWhereADosPathIsAndLeavesTheNote) {
    fixture::TempDir dir;
    fixture::MakeDirectories(dir / "c/pod/node1");
    test_helpers::EnvSetting driveC("POSTPEAK_DRIVE_C", dir / "c");
    test_helpers::EnvSetting driveD("POSTPEAK_DRIVE_D", nullptr);
    host::NoteFailure(kFileNotFound, "opening", "A", "/a", "no such file");

#ifdef _WIN32  // names in the case given, which Windows finds in any
    const std::string node1 = "/c/POD/NODE1", node2 = "/c/POD/NODE2: no directory POD/NODE2";
#else  // in the case the disk has them
    const std::string node1 = "/c/pod/node1", node2 = "/c/pod/NODE2: no directory pod/NODE2";
#endif
    EXPECT_EQ(host::PathOnHost("C:\\POD\\NODE1\\"),
              "C:\\POD\\NODE1\\" + Shown(" (host " + dir.path() + node1 + ")"));
    EXPECT_EQ(host::PathOnHost("C:\\POD\\NODE2\\"),
              "C:\\POD\\NODE2\\" + Shown(" (host " + dir.path() + node2 + ")"));
    EXPECT_EQ(host::PathOnHost("D:\\LOGS\\"),
              "D:\\LOGS\\ (drive D: has no mapping: set POSTPEAK_DRIVE_D to the host directory "
              "mounted as D:)");
    EXPECT_EQ(host::FailureText(host::LastFailure()),
              "opening A" + Shown(" (host /a: no such file)"));
}

}  // namespace
