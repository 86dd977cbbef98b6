// A bulletin whose new file cannot be made beside it: for want of rights in the directory the old
// one is written again in place, as DOS wrote it; for a file another program holds (a sharing or
// lock refusal) the run ends with access denied and the old bulletin stays whole, as it does on
// Windows when the BBS holds the bulletin at the open or at the rename.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/os/host_reason.h"
#include "support/fixture.h"
#include "support/host_calls.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"

namespace {

using sample_bbs::Bbs;

// One node, one board, one post, and yesterday's bulletin.
void SmallBbs(const Bbs& bbs) {
    bbs.AddNode(1);
    bbs.SetBoards({{"General"}});
    bbs.WriteLog(1, 0, {fixture::PostLine("General")});
    bbs.WriteConfig({1});
    fixture::WriteFile(bbs.BulletinPath(), "old\r\n");
}

struct Refusal {
    const char* name;
    const char* fault;
    int exitCode;
    bool rewritten;      // the old bulletin holds the new one
    std::string reason;  // at the end of standard error's line
};

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class BulletinNotMadeBeside : public testing::TestWithParam<Refusal> {};

TEST_P(BulletinNotMadeBeside, IsWrittenInPlaceOnlyForWantOfRights) {
    const Refusal& c = GetParam();
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    SmallBbs(bbs);

    program_run::Outcome outcome = program_run::Run(
        {.workingDirectory = dir.path(),
         .arguments = {"postpeak.cfg"},
         .environment = {{"POSTPEAK_DRIVE_C", dir / "c"}, {"POSTPEAK_FAULT", c.fault}},
         .shortPause = true});
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
    std::string bulletin = fixture::ReadFile(bbs.BulletinPath());
    EXPECT_EQ(bulletin != "old\r\n", c.rewritten);
    EXPECT_NE(bulletin.find(c.rewritten ? "General" : "old"), std::string::npos);
    if (!c.reason.empty()) {
        EXPECT_NE(outcome.errors.find(c.reason + ")\n"), std::string::npos) << outcome.errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, BulletinNotMadeBeside,
                         testing::Values(Refusal{"ForWantOfRights", "create:1:EACCES", 0, true, ""},
                                         Refusal{"Privilege", "create:1:EPERM", 0, true, ""},
                                         Refusal{"HeldByAnother", "create:1:EBUSY", 5, false,
                                                 host::HostReason(EBUSY)}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef _WIN32
// The BBS showing yesterday's bulletin to a caller while the run ends: without sharing writes the
// old bulletin cannot be opened, with them the new one cannot take its name. Either ends the run
// at once, the old bulletin whole.
TEST(HeldBulletinRun, EndsAtOnceAtTheStepThatMeetsTheHolder) {
    for (bool shareWrite : {false, true}) {
        SCOPED_TRACE(shareWrite ? "putting the new one in place" : "opening the old one");
        fixture::TempDir dir;
        Bbs bbs(dir.path());
        SmallBbs(bbs);
        program_run::Outcome outcome;
        {
            fixture::HeldOpen held(bbs.BulletinPath(), shareWrite);
            ASSERT_TRUE(held.held());
            outcome = bbs.RunWithShortPause();
        }
        EXPECT_EQ(outcome.exitCode, 5);
        EXPECT_NE(outcome.errors.find("C:\\POD\\BULLETIN.TXT"), std::string::npos);
        EXPECT_NE(outcome.errors.find("another program holds the file open)\n"), std::string::npos)
            << outcome.errors;
        EXPECT_EQ(fixture::ReadFile(bbs.BulletinPath()), "old\r\n");
        EXPECT_EQ(fixture::NamesIn(dir / "c/pod"),
                  (std::vector<std::string>{"BULLETIN.TXT", "node1"}));
    }
}
#endif

}  // namespace
