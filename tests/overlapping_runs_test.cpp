// Runs that overlap on one bulletin, as a cron line and a sysop's hand, or two cron lines, make
// them: every run succeeds and the last to finish leaves its bulletin whole. A run once freed its
// temporary file's lock before giving it the bulletin's name, and another run's clean-up of
// leftovers took the file in between ("File not found: replacing").
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"

namespace {

namespace fs = std::filesystem;

// Under wine every run is a Windows process of its own, and a heavy one: fewer at once there,
// where a rename waits a second at most for another run to let go of the old bulletin.
#ifdef _WIN32
constexpr int kRunsAtOnce = 6;
#else
constexpr int kRunsAtOnce = 24;
#endif
// Bounded in time rather than in rounds: a slow machine runs fewer rounds, never a longer test.
constexpr auto kFor = std::chrono::seconds(3);
constexpr int kMaxRounds = 40;

class OverlappingRuns : public ::testing::Test {
  protected:
    OverlappingRuns() : bbs_(dir_.path()) {
        bbs_.AddNode(1);
        bbs_.SetBoards({{.name = "General"}, {.name = "Trade"}});
        bbs_.WriteLog(1, 0,
                      {fixture::PostLine("General"), fixture::PostLine("Trade"),
                       fixture::PostLine("General")});
        bbs_.WriteConfig({1}, {"LASTLOG 0"});
    }

    // A run of the shipped program, or with the fault switch making the file system one without
    // unnamed files, so that its temporary file has a name from the start.
    program_run::Options RunOptions(bool namedTemporary) const {
        program_run::Options options{.workingDirectory = dir_.path(),
                                     .arguments = {"postpeak.cfg"},
                                     .environment = {{"POSTPEAK_DRIVE_C", dir_ / "c"}},
                                     .timeoutSeconds = 30};
        if (namedTemporary) {
            options.binary = POSTPEAK_FAULTS_BINARY;
            options.environment["POSTPEAK_FAULT"] = "create:1:EOPNOTSUPP";
        }
        return options;
    }

    std::set<std::string> BulletinDirectory() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ / "c/pod")) {
            if (entry.is_regular_file()) names.insert(entry.path().filename().string());
        }
        return names;
    }

    fixture::TempDir dir_;
    sample_bbs::Bbs bbs_;
};

TEST_F(OverlappingRuns, AllSucceedAndTheBulletinIsWhole) {
    program_run::Outcome alone = bbs_.Run();
    ASSERT_EQ(alone.exitCode, 0) << alone.errors;
    const std::string expected = fixture::ReadFile(bbs_.BulletinPath());

    auto end = std::chrono::steady_clock::now() + kFor;
    int rounds = 0;
    int failed = 0;
    std::string firstFailure;
    for (; rounds < kMaxRounds && std::chrono::steady_clock::now() < end; ++rounds) {
        // Every other round starts with no bulletin: the runs race to make the first one.
        if (rounds % 2 == 1) fs::remove(bbs_.BulletinPath());
        std::vector<program_run::Outcome> outcomes(kRunsAtOnce);
        std::vector<std::thread> runs;
        for (int i = 0; i < kRunsAtOnce; ++i) {
            runs.emplace_back([&, i] {
                outcomes[static_cast<size_t>(i)] = program_run::Run(RunOptions(i % 3 == 0));
            });
        }
        for (std::thread& run : runs) run.join();
        for (const program_run::Outcome& outcome : outcomes) {
            if (outcome.exitCode == 0) continue;
            if (failed++ == 0) {
                firstFailure = "exit " + std::to_string(outcome.exitCode) + ", signal " +
                               std::to_string(outcome.signal) + ": " + outcome.errors;
            }
        }
        ASSERT_EQ(fixture::ReadFile(bbs_.BulletinPath()), expected) << "round " << rounds;
        ASSERT_EQ(BulletinDirectory(), std::set<std::string>{"BULLETIN.TXT"})
            << "round " << rounds << ": a temporary file was left";
    }
    std::printf("[ info ] %d rounds of %d runs at once\n", rounds, kRunsAtOnce);
    EXPECT_EQ(failed, 0) << "of " << rounds * kRunsAtOnce << " runs; the first: " << firstFailure;
    EXPECT_FALSE(fixture::FileExists(dir_ / "RUNERROR.LOG"));
}

}  // namespace
