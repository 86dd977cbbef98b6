// Kills a run at each file operation of the bulletin's phase, as a crash or a power loss would end
// it there: the bulletin is always whole, the old one or the new, and whatever name of its own the
// killed run left beside it, the next run clears.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kCopyrightEnd = "Copyright (C) 1994 The PostPeak developers\r\n";
const std::string kPrevious = "An earlier bulletin\r\n";
constexpr int kBoards = 56;  // enough that the bulletin outgrows its 4096-byte buffer

struct Operation {
    std::string op;
    long ordinal = 0;
    std::string path;
};

// One node, 56 boards with posts, the bulletin on drive D (<root>/out).
class KillBbs {
  public:
    KillBbs() {
        std::vector<fixture::Board> boards;
        std::vector<std::string> posts;
        for (int i = 1; i <= kBoards; ++i) {
            std::string name =
                "Board " + std::to_string(i) + ": talk about everything under the sun, and more";
            boards.push_back({name, 2});
            for (int n = 0; n < i % 5 + 1; ++n) posts.push_back(fixture::PostLine(name));
        }
        fixture::WriteFile(dir_ / "bbs/NODE1/STATUS.DAT", fixture::StatusRecord("", "C:\\NODE1\\"));
        fixture::WriteFile(dir_ / "bbs/NODE1/MBOARDS.DAT", fixture::BoardFile(boards));
        fixture::WriteFile(dir_ / "bbs/NODE1/SYSOP.LOG", fixture::DosLines(posts));
        fixture::WriteFile(
            dir_ / "bbs/POSTPEAK.CFG",
            fixture::DosLines({"NODE1BBSDIR C:\\NODE1", "OUTPUTFILE D:\\BULLETIN.TXT", "USEECHO",
                               "LASTLOG 0", "NUMBASES 60"}));
        fixture::MakeDirectories(dir_ / "out");
        fixture::MakeDirectories(dir_ / "work");
    }

    std::string OutDirectory() const { return dir_ / "out"; }
    std::string BulletinPath() const { return dir_ / "out/BULLETIN.TXT"; }
    std::string OperationLog() const { return dir_ / "operations"; }

    // The output directory as before a run: the previous bulletin or none, nothing else.
    void Reset(bool withPrevious) const {
        for (const std::string& name : Names()) fs::remove(OutDirectory() + "/" + name);
        if (withPrevious) fixture::WriteFile(BulletinPath(), kPrevious);
        fs::remove(OperationLog());
    }

    program_run::Outcome Run(const std::string& faults, bool record) const {
        program_run::Options options;
        options.binary = POSTPEAK_FAULTS_BINARY;
        options.workingDirectory = dir_ / "work";
        options.arguments = {
            program_run::ConfigArgument(dir_ / "bbs/POSTPEAK.CFG", "C:\\POSTPEAK.CFG")};
        options.timeoutSeconds = 30;
        options.environment = {{"POSTPEAK_DRIVE_C", dir_ / "bbs"},
                               {"POSTPEAK_DRIVE_D", OutDirectory()},
                               {"POSTPEAK_PAUSE_MS", "0"}};
        if (!faults.empty()) options.environment["POSTPEAK_FAULT"] = faults;
        if (record) options.environment["POSTPEAK_FAULT_LOG"] = OperationLog();
        return program_run::Run(options);
    }

    std::vector<Operation> Operations() const {
        std::vector<Operation> operations;
        std::istringstream in(
            fixture::FileExists(OperationLog()) ? fixture::ReadFile(OperationLog()) : "");
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            Operation operation;
            fields >> operation.op >> operation.ordinal;
            std::getline(fields >> std::ws, operation.path);
            operations.push_back(operation);
        }
        return operations;
    }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(OutDirectory())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    std::string Bulletin() const {
        return fixture::FileExists(BulletinPath()) ? fixture::ReadFile(BulletinPath()) : "";
    }

  private:
    fixture::TempDir dir_;
};

bool IsTemporaryName(const std::string& name) {
    return name.size() == 20 && name.rfind(".BULLETIN.TXT.", 0) == 0;
}

// Paths compared with "/" between their components, as Windows names them too.
bool InOutput(const KillBbs& bbs, const Operation& operation) {
    std::string out = fs::canonical(bbs.OutDirectory()).generic_string();
    std::string path = fs::path(operation.path).generic_string();
    return path == out || path.rfind(out + "/", 0) == 0;
}

// Ended as the fault switch's SIGKILL ends a run: by the signal on POSIX; on Windows, which has no
// signals, by TerminateProcess with the exit code that a shell gives a killed run.
bool Killed(const program_run::Outcome& outcome) {
#ifdef _WIN32
    return outcome.exitCode == 128 + 9;
#else
    return outcome.signal == SIGKILL;
#endif
}

struct KillCase {
    const char* name;
    bool previous;     // a bulletin is there before the run
    bool unnamedFile;  // the file system offers unnamed files; else the run falls back to a name
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KillWalk : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillWalk, BulletinIsOldOrNewAfterAKillAtEachOperation) {
    const KillCase& c = GetParam();
    if (c.unnamedFile)
        POSTPEAK_SKIP_ON_WINDOWS("files without a name (the named cases are Windows's)");
    KillBbs bbs;
    bbs.Reset(c.previous);
    // The fallback's run: the making of the unnamed file refused, as FAT or SMB refuse it.
    std::string fallback;
    if (!c.unnamedFile) {
        ASSERT_EQ(bbs.Run("", true).exitCode, 0);
        for (const Operation& operation : bbs.Operations()) {
            if (operation.op == "create" && InOutput(bbs, operation) &&
                operation.path.ends_with("/.")) {
                fallback = "create:" + std::to_string(operation.ordinal) + ":EOPNOTSUPP";
            }
        }
        ASSERT_FALSE(fallback.empty()) << "no unnamed file was made";
        bbs.Reset(c.previous);
    }
    program_run::Outcome clean = bbs.Run(fallback, true);
    ASSERT_EQ(clean.exitCode, 0) << clean.errors;
    std::string newBulletin = bbs.Bulletin();
    ASSERT_TRUE(newBulletin.ends_with(kCopyrightEnd));
    ASSERT_GT(newBulletin.size(), 4096u);
    ASSERT_EQ(bbs.Names(), std::set<std::string>{"BULLETIN.TXT"});

    // From the first operation on the bulletin's directory to the end of the run.
    std::vector<Operation> operations = bbs.Operations();
    auto first = std::find_if(operations.begin(), operations.end(),
                              [&](const Operation& o) { return InOutput(bbs, o); });
    ASSERT_NE(first, operations.end());
    int kills = 0, leftBehind = 0;
    for (auto it = first; it != operations.end(); ++it) {
        std::string kill = it->op + ":" + std::to_string(it->ordinal) + ":SIGKILL";
        std::string faults = fallback.empty() ? kill : fallback + "," + kill;
        SCOPED_TRACE("POSTPEAK_FAULT=" + faults + " (" + it->path + ")");
        bbs.Reset(c.previous);
        program_run::Outcome killed = bbs.Run(faults, false);
        EXPECT_TRUE(Killed(killed)) << "exit " << killed.exitCode << ", signal " << killed.signal;
        ++kills;
        std::string bulletin = bbs.Bulletin();
        bool old = c.previous ? bulletin == kPrevious : !fixture::FileExists(bbs.BulletinPath());
        EXPECT_TRUE(old || bulletin == newBulletin) << "bulletin neither old nor new: " << bulletin;
        for (const std::string& name : bbs.Names()) {
            if (name == "BULLETIN.TXT") continue;
            EXPECT_TRUE(IsTemporaryName(name)) << name;
            ++leftBehind;
        }
        // The next run puts the new bulletin in place and clears what the killed one left.
        program_run::Outcome next = bbs.Run(fallback, false);
        EXPECT_EQ(next.exitCode, 0) << next.errors;
        EXPECT_EQ(bbs.Bulletin(), newBulletin);
        EXPECT_EQ(bbs.Names(), std::set<std::string>{"BULLETIN.TXT"});
    }
    std::printf("[ kill walk ] %s: %d kills, %d temporary names left behind and cleared\n", c.name,
                kills, leftBehind);
}

const KillCase kKillCases[] = {
    {"Replacing", true, true},
    {"ReplacingWithNamedTemporary", true, false},
    {"New", false, true},
    {"NewWithNamedTemporary", false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, KillWalk, ::testing::ValuesIn(kKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
