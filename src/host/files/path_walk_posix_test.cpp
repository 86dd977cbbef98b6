/*
 * Plants small trees of files, directories and links with chosen owners, walks a path in them with
 * WalkPath, and checks the returned code, the noted reason and what the target holds. The fixture
 * builds the trees that the cases share; one table then drives a loop that clears the earlier
 * plants, makes its own and walks. Ownership is what the walk judges, so the test gives files
 * away, which takes root, and is skipped for other users.
 */
#include "host/files/path_walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "host/files/failure_note.h"
#include "support/fixture.h"
#include "support/host_calls.h"

namespace {

namespace fs = std::filesystem;

// The expected reasons in the table spell these numbers out ("uid 4242", "uid 65534"), so a
// changed value has to be changed there too.
constexpr unsigned kBbs = 4242;
constexpr unsigned kOther = 65534;

// A failed ASSERT returns from this helper alone: the test is marked failed, but the caller goes
// on.
void Own(const std::string& path, unsigned owner) {
    ASSERT_TRUE(fixture::GiveTo(path, owner)) << path;
}

// Small trees under a directory of root's: root/ (root's), bbs/ (the BBS account's, 1777) and
// the files and links each case plants, with their owners.
class PathWalk : public ::testing::Test {
  public:
    void SetUp() override {
        if (!fixture::RunningAsRoot()) {
            std::printf("[ skipped ] needs root, to give files to other accounts\n");
            GTEST_SKIP() << "needs root, to give files to other accounts";
        }
        // Nothing under root/ needs Own: the process is root here, so what it creates is root's
        // already.
        fixture::WriteFile(dir_ / "root/file", "root's");
        fixture::WriteFile(dir_ / "bbs/file", "the BBS's");
        fixture::MakeDirectories(dir_ / "bbs/sub");
        Own(dir_ / "bbs", kBbs);
        Own(dir_ / "bbs/file", kBbs);
        Own(dir_ / "bbs/sub", kBbs);
        // Set through permissions rather than at creation, so that the umask takes nothing away
        // from the mode.
        fs::permissions(dir_ / "bbs", static_cast<fs::perms>(01777));
    }
    // The target is stored as given, so a relative one is walked from the link's own directory;
    // only the link's place is taken below dir_.
    void Link(const std::string& target, const std::string& at, unsigned owner) {
        fs::create_symlink(target, dir_ / at);
        Own(dir_ / at, owner);
    }
    fixture::TempDir dir_;
};

// Each case: what it plants, the path walked (below the test's directory), how, and the outcome:
// the code, and for 0 whether the file is there, else a part of the reason.
struct WalkCase {
    const char* name;
    // Null when the shared trees are enough for the case.
    std::function<void(PathWalk&)> plant;
    const char* path;
    host::WalkEnd end;
    int code;
    const char* reasonOrExists;  // "there", "not there", or a part of the reason
};

TEST_F(PathWalk, KeepsTheRuleAtEveryStep) {
    using host::WalkEnd;
    // The test directory's absolute path, not its root/ subdirectory. A link target built from it
    // is walked from "/", so a link of uid 4242 is refused at that first step, as uid 4242 to uid
    // 0, before any component below is looked at.
    const std::string root = dir_.path();
    // A link is judged twice: the step to it against the directory's owner, then its target's
    // first step against the link's owner. Root's link in bbs/ fails the first, 4242 to 0. Root's
    // link in root/ passes both and reaches the file of uid 4242, since root may lead to anyone.
    // The looping links are refused with 3 when the 41st is met, one more than the walk follows.
    const WalkCase cases[] = {
        {"root's file", nullptr, "root/file", WalkEnd::FileToWrite, 0, "there"},
        {"the account's file in its directory", nullptr, "bbs/file", WalkEnd::FileToWrite, 0,
         "there"},
        {"a new file in the account's directory", nullptr, "bbs/new", WalkEnd::FileToWrite, 0,
         "not there"},
        {"the account's directory", nullptr, "bbs/sub", WalkEnd::Directory, 0, "there"},
        {"root's file in the account's directory",
         [](PathWalk& t) { fixture::WriteFile(t.dir_ / "bbs/roots", "x"); }, "bbs/roots",
         WalkEnd::FileToRead, 5, "bbs (uid 4242) leads to"},
        {"another account's file in the account's directory",
         [](PathWalk& t) {
             fixture::WriteFile(t.dir_ / "bbs/others", "x");
             Own(t.dir_ / "bbs/others", kOther);
         },
         "bbs/others", WalkEnd::FileToRead, 5, "(uid 65534), another account's"},
        {"the account's absolute link to root's file",
         [&](PathWalk& t) { t.Link(root + "/root/file", "bbs/link", kBbs); }, "bbs/link",
         WalkEnd::FileToWrite, 5, "bbs/link (uid 4242) leads to / (uid 0)"},
        {"the account's link up and into root's directory",
         [](PathWalk& t) { t.Link("../root/file", "bbs/link", kBbs); }, "bbs/link",
         WalkEnd::FileToRead, 5, "bbs/link (uid 4242) leads to"},
        {"the account's link on the way",
         [&](PathWalk& t) { t.Link(root + "/root", "bbs/dir", kBbs); }, "bbs/dir/file",
         WalkEnd::FileToWrite, 5, "leads to / (uid 0)"},
        {"the account's link to its own file",
         [](PathWalk& t) { t.Link("file", "bbs/link", kBbs); }, "bbs/link", WalkEnd::FileToWrite, 0,
         "there"},
        {"another account's link to the account's file",
         [](PathWalk& t) { t.Link("file", "bbs/link", kOther); }, "bbs/link", WalkEnd::FileToRead,
         5, "bbs/link (uid 65534), another account's"},
        {"root's link in the account's directory",
         [&](PathWalk& t) { t.Link(root + "/root/file", "bbs/link", 0); }, "bbs/link",
         WalkEnd::FileToRead, 5, "(uid 4242) leads to"},
        {"root's link in root's directory to the account's file",
         [&](PathWalk& t) { t.Link(root + "/bbs/file", "root/link", 0); }, "root/link",
         WalkEnd::FileToWrite, 0, "there"},
        {"a dangling link, to write", [](PathWalk& t) { t.Link("nowhere", "bbs/link", kBbs); },
         "bbs/link", WalkEnd::FileToWrite, 5, "a symbolic link to nothing"},
        {"a dangling link, to read", [](PathWalk& t) { t.Link("nowhere", "bbs/link", kBbs); },
         "bbs/link", WalkEnd::FileToRead, 0, "not there"},
        {"links in a loop",
         [](PathWalk& t) {
             t.Link("b", "bbs/a", kBbs);
             t.Link("a", "bbs/b", kBbs);
         },
         "bbs/a", WalkEnd::FileToRead, 3, "loop"},
        {"a directory missing on the way", nullptr, "bbs/none/file", WalkEnd::FileToWrite, 3,
         "no directory"},
        {"a file on the way", nullptr, "bbs/file/x", WalkEnd::FileToWrite, 3, "is not a directory"},
        {"a directory where a file is wanted", nullptr, "bbs/sub", WalkEnd::FileToWrite, 5,
         "a directory, not a file"},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases reuse bbs/link, and create_symlink throws when the name is taken. Removing
        // a link leaves what it points to, and a name that is not there is no error. A name
        // planted by a new case belongs in this list when a later case could meet it.
        for (const char* planted :
             {"bbs/link", "bbs/dir", "bbs/a", "bbs/b", "bbs/roots", "bbs/others", "root/link"}) {
            fs::remove(dir_ / planted);
        }
        if (c.plant) c.plant(*this);
        host::OutputTarget target;
        int code = host::WalkPath(dir_ / c.path, c.end, target);
        EXPECT_EQ(code, c.code) << host::LastFailure().reason;
        const std::string expected = c.reasonOrExists;
        // A walk that succeeds where a failure was expected takes neither branch: the code check
        // above has already failed, and expected then holds a reason, not a state.
        if (code == 0 && c.code == 0) {
            // A walk to a directory leaves exists false and the name empty, so success alone
            // counts as "there" for it.
            EXPECT_EQ(target.exists || c.end == host::WalkEnd::Directory, expected == "there");
            EXPECT_NE(target.directory, host::file_io::kNoHandle);
        } else if (code != 0) {
            EXPECT_NE(host::LastFailure().reason.find(expected), std::string::npos)
                << host::LastFailure().reason;
            // After a failure nothing may stay held.
            EXPECT_EQ(target.directory, host::file_io::kNoHandle);
        }
        // OutputTarget has no destructor, so the directory held by a successful walk is given back
        // here before the next case.
        host::LetGoOfTarget(target);
    }
}

}  // namespace
