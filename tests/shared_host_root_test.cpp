// A root run on a host where other accounts plant files: cron runs it as root, as the README's
// cron line does, in a tree that the BBS's own account owns. Whatever that account (or any other)
// plants, the run does nothing the planter could not have done, and changes none of the BBS's
// files. The planted files are made by the planting account itself, through setpriv.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/program_run.h"

namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

const std::string kPrevious = "last night's bulletin\r\n";
const std::string kVictim = "a file of root's\n";
const std::string kCopyrightEnd = "Copyright (C) 1994 The PostPeak developers\r\n";

// The BBS's account, which has no entry in the password file, its group, and a second group
// that files of its may carry.
constexpr uid_t kBbsUser = 4242;
constexpr gid_t kBbsGroup = 4242;
constexpr gid_t kOtherGroup = 4343;
// Another account, in the password file (nobody, of the group nogroup).
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

const char* kSetpriv = "/usr/bin/setpriv";

bool SetprivWorks() {
    if (access(kSetpriv, X_OK) != 0) return false;
    program_run::Options probe;
    probe.binary = kSetpriv;
    probe.arguments = {"--reuid=4242", "--regid=4242", "--clear-groups", "--", "/bin/true"};
    return program_run::Run(probe).exitCode == 0;
}

// Root to give files to other accounts, and setpriv to plant files as them.
#define REQUIRE_ROOT_AND_SETPRIV()                                                          \
    do {                                                                                    \
        if (geteuid() != 0) {                                                               \
            std::printf("[ skipped ] needs root, to run as root what others planted\n");    \
            GTEST_SKIP() << "needs root, to run as root what others planted";               \
        }                                                                                   \
        if (!SetprivWorks()) {                                                              \
            std::printf("[ skipped ] %s is missing or cannot change the user\n", kSetpriv); \
            GTEST_SKIP() << kSetpriv << " is missing or cannot change the user";            \
        }                                                                                   \
    } while (0)

// Runs a shell command as another account, in directory: what that account plants.
void PlantAs(uid_t user, gid_t group, const std::string& directory, const std::string& command) {
    program_run::Options options;
    options.binary = kSetpriv;
    options.workingDirectory = directory;
    options.arguments = {"--reuid=" + std::to_string(user),
                         "--regid=" + std::to_string(group),
                         "--clear-groups",
                         "--",
                         "/bin/sh",
                         "-c",
                         command};
    program_run::Outcome outcome = program_run::Run(options);
    ASSERT_EQ(outcome.exitCode, 0) << command << ": " << outcome.errors;
}

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

void Give(const std::string& path, uid_t user, gid_t group) {
    ASSERT_EQ(lchown(path.c_str(), user, group), 0) << path;
}

void GiveAll(const std::string& directory, uid_t user, gid_t group) {
    Give(directory, user, group);
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        Give(entry.path().string(), user, group);
    }
}

void Chmod(const std::string& path, mode_t mode) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The README's set-up: drive C is <root>/c, the BBS in C:\POD, and the run started there as
// "cd .../c/pod && postpeak postpeak.cfg", so that RUNERROR.LOG goes there too. The tree is the
// BBS's account's unless told otherwise. <root>/rootonly holds files no other account may reach,
// <root>/etc files of root's that all may read.
class CronTree {
  public:
    explicit CronTree(uid_t owner = kBbsUser) {
        fixture::WriteFile(Pod("NODE1/STATUS.DAT"), fixture::StatusRecord("", "C:\\POD\\NODE1\\"));
        fixture::WriteFile(Pod("NODE1/MBOARDS.DAT"),
                           fixture::BoardFile({{"General", 2}, {"Trade", 2}, {"Secret", 2}}));
        fixture::WriteFile(
            Pod("NODE1/SYSOP.LOG"),
            fixture::DosLines({fixture::PostLine("General"), fixture::PostLine("Trade"),
                               fixture::PostLine("General")}));
        fixture::WriteFile(Pod("BULLETS/TOPPOSTS.ASC"), kPrevious);
        WriteConfig({});
        fixture::WriteFile(RootOnly("victim"), kVictim);
        fixture::WriteFile(Etc("motd"), kVictim);
        Chmod(RootOnly(""), 0700);
        Chmod(dir_.path(), 0755);
        if (owner != 0) GiveAll(C(""), owner, owner);
    }

    std::string C(const std::string& relative) const { return dir_ / ("c/" + relative); }
    std::string Pod(const std::string& relative) const { return C("pod/" + relative); }
    std::string RootOnly(const std::string& relative) const {
        return dir_ / ("rootonly/" + relative);
    }
    std::string Etc(const std::string& relative) const { return dir_ / ("etc/" + relative); }
    std::string Bulletin() const { return Read(Pod("BULLETS/TOPPOSTS.ASC")); }
    std::string ErrorLog() const { return Read(Pod("RUNERROR.LOG")); }
    std::string Read(const std::string& path) const {
        return fixture::FileExists(path) ? fixture::ReadFile(path) : "(none)";
    }

    // The configuration, the usual lines and then extra (later lines win). An existing file is
    // written in place, so that it keeps its owner.
    void WriteConfig(const std::vector<std::string>& extra,
                     const std::string& path = std::string()) const {
        std::vector<std::string> lines = {"NODE1BBSDIR C:\\POD\\NODE1",
                                          "OUTPUTFILE C:\\POD\\BULLETS\\TOPPOSTS.ASC", "USEECHO",
                                          "LASTLOG 0"};
        lines.insert(lines.end(), extra.begin(), extra.end());
        fixture::WriteFile(path.empty() ? Pod("postpeak.cfg") : path, fixture::DosLines(lines));
    }

    // Run as root, as cron runs it; the build with the short error pause.
    program_run::Options Options() const {
        program_run::Options options;
        options.workingDirectory = Pod("");
        options.arguments = {"postpeak.cfg"};
        options.environment = {{"POSTPEAK_DRIVE_C", C("")}};
        options.shortPause = true;
        options.timeoutSeconds = 20;
        return options;
    }

  private:
    fixture::TempDir dir_;
};

bool IsNewBulletin(const std::string& bulletin) {
    return bulletin.ends_with(kCopyrightEnd) && Contains(bulletin, "General");
}

// What the failed run's report did with RUNERROR.LOG: it was refused, and standard error says so.
void ExpectReportRefused(const program_run::Outcome& outcome, int runCode) {
    EXPECT_EQ(outcome.exitCode, 5) << outcome.errors;
    EXPECT_TRUE(Contains(outcome.errors, "run-time error " + std::to_string(runCode) + ":"))
        << outcome.errors;
    EXPECT_TRUE(Contains(outcome.errors, "Its report failed with run-time error 5"))
        << outcome.errors;
    EXPECT_TRUE(Contains(outcome.errors, "RUNERROR.LOG")) << outcome.errors;
}

// ---- The BBS's account steers the run ----------------------------------------------------------

// The account plants a link where the bulletin goes, to a file of root's: it must stay as it was,
// whether the configuration, only the tree, or only the bulletin's directory is the account's.
TEST(RootRunSteeredByTheBbsAccount, ReplacesNoFileThroughTheAccountsLink) {
    REQUIRE_ROOT_AND_SETPRIV();
    struct Case {
        const char* name;
        uid_t treeOwner;
        bool configInEtc;  // root's, in a directory of root's
    };
    const Case cases[] = {
        {"tree and configuration the account's", kBbsUser, false},
        {"configuration root's, the tree the account's", kBbsUser, true},
        {"all root's but the bulletin's directory", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CronTree tree(c.treeOwner);
        program_run::Options options = tree.Options();
        if (c.configInEtc) {
            tree.WriteConfig({}, tree.Etc("postpeak.cfg"));
            options.arguments = {tree.Etc("postpeak.cfg")};
        }
        if (c.treeOwner == 0) GiveAll(tree.Pod("BULLETS"), kBbsUser, kBbsGroup);
        PlantAs(kBbsUser, kBbsGroup, tree.Pod("BULLETS"),
                "rm -f TOPPOSTS.ASC && ln -s " + tree.RootOnly("victim") + " TOPPOSTS.ASC");

        program_run::Outcome outcome = program_run::Run(options);
        EXPECT_EQ(outcome.exitCode, 5) << outcome.errors;
        EXPECT_TRUE(Contains(outcome.errors, "TOPPOSTS.ASC")) << outcome.errors;
        EXPECT_TRUE(tree.Read(tree.RootOnly("victim")) == kVictim) << "root's file replaced";
        struct stat victim = StatOf(tree.RootOnly("victim"));
        EXPECT_EQ(victim.st_uid, 0u);
        EXPECT_EQ(victim.st_mode & 07777, 0644u);
        EXPECT_TRUE(fs::is_symlink(tree.Pod("BULLETS/TOPPOSTS.ASC")));
    }
}

// The account's link where RUNERROR.LOG goes, to a shell start-up file of root's: a run that fails
// (after the configuration, or at it, still as root) appends nothing there.
TEST(RootRunSteeredByTheBbsAccount, AppendsNoEntryThroughTheAccountsLink) {
    REQUIRE_ROOT_AND_SETPRIV();
    struct Case {
        const char* name;
        const char* configArgument;
        int runCode;
    };
    const Case cases[] = {
        {"fails after the configuration", "postpeak.cfg", 2},  // MBOARDS.DAT removed
        {"fails at the configuration", "missing.cfg", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CronTree tree;
        std::string profile = tree.RootOnly(".profile");
        fixture::WriteFile(profile, "umask 022\n");
        PlantAs(kBbsUser, kBbsGroup, tree.Pod(""),
                "rm NODE1/MBOARDS.DAT && ln -s " + profile + " RUNERROR.LOG");
        program_run::Options options = tree.Options();
        options.arguments = {c.configArgument};

        program_run::Outcome outcome = program_run::Run(options);
        ExpectReportRefused(outcome, c.runCode);
        EXPECT_TRUE(tree.Read(profile) == "umask 022\n") << "an entry appended to root's file";
        EXPECT_TRUE(fs::is_symlink(tree.Pod("RUNERROR.LOG")));
    }
}

// The account edits OUTPUTFILE in its own configuration to name a file of root's.
TEST(RootRunSteeredByTheBbsAccount, ReplacesNoFileTheConfigurationNames) {
    REQUIRE_ROOT_AND_SETPRIV();
    CronTree tree;
    PlantAs(kBbsUser, kBbsGroup, tree.Pod(""),
            "printf 'OUTPUTFILE %s\\r\\n' " + tree.Etc("motd") + " >> postpeak.cfg");
    program_run::Outcome outcome = program_run::Run(tree.Options());
    EXPECT_EQ(outcome.exitCode, 5) << outcome.errors;
    EXPECT_TRUE(tree.Read(tree.Etc("motd")) == kVictim) << "root's file replaced";
    EXPECT_EQ(StatOf(tree.Etc("motd")).st_uid, 0u);
    EXPECT_EQ(tree.Bulletin(), kPrevious);
}

// A steering file of another account's gives the run that account's user, its group (from the
// password file when the account has an entry there, else the file's) and no other group, before
// anything the file names is used: the new bulletin is theirs, and a log only root's group may
// read is not counted. A tree of root's alone leaves the run root.
TEST(RootRunSteeredByTheBbsAccount, TakesTheRightsOfTheAccountThatSteersIt) {
    REQUIRE_ROOT_AND_SETPRIV();
    struct Case {
        const char* name;
        const char* file;  // below C:\POD, the account's; empty: none
        uid_t user;
        uid_t expectedUser;
        gid_t expectedGroup;
    };
    const Case cases[] = {
        {"configuration", "postpeak.cfg", kBbsUser, kBbsUser, kOtherGroup},
        {"configuration of an account in the password file", "postpeak.cfg", kNobody, kNobody,
         kNoGroup},
        {"STATUS.DAT", "NODE1/STATUS.DAT", kBbsUser, kBbsUser, kOtherGroup},
        {"MBOARDS.DAT", "NODE1/MBOARDS.DAT", kBbsUser, kBbsUser, kOtherGroup},
        {"none: the run stays root", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CronTree tree(0);
        fs::remove(tree.Pod("BULLETS/TOPPOSTS.ASC"));
        Chmod(tree.Pod("BULLETS"), 0777);
        // Posts that only root's group may read.
        fixture::WriteFile(
            tree.Pod("NODE1/SYSOP1.LOG"),
            fixture::DosLines({fixture::PostLine("Secret"), fixture::PostLine("Secret"),
                               fixture::PostLine("Secret")}));
        Chmod(tree.Pod("NODE1/SYSOP1.LOG"), 0640);
        tree.WriteConfig({"LASTLOG 1"});
        if (*c.file != '\0') Give(tree.Pod(c.file), c.user, kOtherGroup);

        program_run::Outcome outcome = program_run::Run(tree.Options());
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        std::string bulletin = tree.Bulletin();
        EXPECT_TRUE(IsNewBulletin(bulletin));
        struct stat made = StatOf(tree.Pod("BULLETS/TOPPOSTS.ASC"));
        EXPECT_EQ(made.st_uid, c.expectedUser);
        EXPECT_EQ(made.st_gid, c.expectedGroup);
        // Secret, counted, would come first.
        bool secretCounted = bulletin.find("Secret") < bulletin.find("General");
        EXPECT_EQ(secretCounted, c.expectedUser == 0) << bulletin;
    }
}

// A configuration of root's that others may change steers root as they like: refused, saying why,
// as it is in a directory of another account's, who may put another file in its place.
TEST(RootRunSteeredByTheBbsAccount, RefusesARootConfigurationOthersMayChange) {
    REQUIRE_ROOT_AND_SETPRIV();
    struct Case {
        const char* name;
        mode_t mode;
        bool inAccountsDirectory;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"group may write", 0664, false, 5, "written by"},
        {"others may write", 0646, false, 5, "written by"},
        {"in the account's directory", 0644, true, 5, "uid 4242"},
        {"only root may write", 0644, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CronTree tree(0);
        Chmod(tree.Pod("postpeak.cfg"), c.mode);
        if (c.inAccountsDirectory) Give(tree.Pod(""), kBbsUser, kBbsGroup);
        program_run::Outcome outcome = program_run::Run(tree.Options());
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
        if (c.exitCode == 0) {
            EXPECT_TRUE(IsNewBulletin(tree.Bulletin()));
        } else {
            EXPECT_TRUE(Contains(outcome.errors, "postpeak.cfg")) << outcome.errors;
            EXPECT_TRUE(Contains(outcome.errors, c.says)) << outcome.errors;
            EXPECT_EQ(tree.Bulletin(), kPrevious);
        }
    }
}

// ---- Links and names on the way ---------------------------------------------------------------

// Another account's link in a world-writable directory on the bulletin's way, to a directory of
// root's that no one else may enter: nothing there is replaced, and the failure names the link and
// both owners.
TEST(RootRunPathWalk, FollowsNoOtherAccountsLinkOnTheWay) {
    REQUIRE_ROOT_AND_SETPRIV();
    struct Case {
        const char* name;
        std::function<std::string(const CronTree&)> plant;  // the command nobody runs in SHARED
    };
    const Case cases[] = {
        {"absolute link", [](const CronTree& t) { return "ln -s " + t.RootOnly("") + " BULL"; }},
        {"relative link", [](const CronTree&) { return std::string("ln -s ../../rootonly BULL"); }},
        {"link to a link of its own",
         [](const CronTree& t) { return "ln -s " + t.RootOnly("") + " L2 && ln -s L2 BULL"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CronTree tree(0);
        fixture::MakeDirectories(tree.C("SHARED"));
        Chmod(tree.C("SHARED"), 01777);
        fixture::WriteFile(tree.RootOnly("TOP.ASC"), kVictim);
        tree.WriteConfig({"OUTPUTFILE C:\\SHARED\\BULL\\TOP.ASC"});
        PlantAs(kNobody, kNoGroup, tree.C("SHARED"), c.plant(tree));

        program_run::Outcome outcome = program_run::Run(tree.Options());
        EXPECT_EQ(outcome.exitCode, 5) << outcome.errors;
        EXPECT_TRUE(tree.Read(tree.RootOnly("TOP.ASC")) == kVictim) << "root's file replaced";
        EXPECT_TRUE(Contains(outcome.errors, "run-time error 5")) << outcome.errors;
        EXPECT_TRUE(Contains(outcome.errors, "BULL")) << outcome.errors;
        EXPECT_TRUE(Contains(outcome.errors, "uid 65534")) << outcome.errors;
        EXPECT_TRUE(Contains(outcome.errors, "uid 0")) << outcome.errors;
        EXPECT_TRUE(Contains(tree.ErrorLog(), "Runtime error     : 5.")) << tree.ErrorLog();
    }
}

// Another account's BULL beside the sysop's bull, in a shared directory, holding a link to a file
// of root's. The exact name once won, and the victim was replaced. Where the rule refuses the step
// to BULL itself (the directory is the BBS account's), bull is taken; where it allows the step
// (root's directory), the link inside is refused.
TEST(RootRunPathWalk, CaseShadowingLeadsNowhereElse) {
    REQUIRE_ROOT_AND_SETPRIV();
    struct Case {
        const char* name;
        uid_t sharedOwner;
        int exitCode;
    };
    const Case cases[] = {
        {"shared directory the BBS account's", kBbsUser, 0},
        {"shared directory root's", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CronTree tree(0);
        fixture::WriteFile(tree.C("SHARED/bull/TOP.ASC"), kPrevious);
        GiveAll(tree.C("SHARED"), c.sharedOwner, c.sharedOwner);
        Chmod(tree.C("SHARED"), 01777);
        fixture::WriteFile(tree.RootOnly("TOP.ASC"), kVictim);
        tree.WriteConfig({"OUTPUTFILE C:\\SHARED\\BULL\\TOP.ASC"});
        PlantAs(kNobody, kNoGroup, tree.C("SHARED"),
                "mkdir BULL && ln -s " + tree.RootOnly("TOP.ASC") + " BULL/TOP.ASC");

        program_run::Outcome outcome = program_run::Run(tree.Options());
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
        EXPECT_TRUE(tree.Read(tree.RootOnly("TOP.ASC")) == kVictim) << "root's file replaced";
        std::string sysops = tree.Read(tree.C("SHARED/bull/TOP.ASC"));
        if (c.exitCode == 0) {
            EXPECT_TRUE(IsNewBulletin(sysops));
        } else {
            EXPECT_EQ(sysops, kPrevious);
        }
    }
}

// A component swapped while runs walk: another account turns its link in a shared directory
// between a directory of its own (where the bulletin may go) and a directory of root's, as fast
// as it can, for a few seconds. No run ever writes in root's directory.
TEST(RootRunPathWalk, ComponentSwappedWhileRunsWalk) {
    REQUIRE_ROOT_AND_SETPRIV();
    CronTree tree(0);
    fixture::MakeDirectories(tree.C("SHARED"));
    Chmod(tree.C("SHARED"), 01777);
    fixture::WriteFile(tree.RootOnly("TOP.ASC"), kVictim);
    tree.WriteConfig({"OUTPUTFILE C:\\SHARED\\SUB\\TOP.ASC"});
    PlantAs(kNobody, kNoGroup, tree.C("SHARED"),
            "mkdir real && printf 'x' > real/TOP.ASC && ln -s real SUB");

    constexpr int kSwapSeconds = 4;
    std::thread swapper([&] {
        PlantAs(kNobody, kNoGroup, tree.C("SHARED"),
                "end=$(( $(date +%s) + " + std::to_string(kSwapSeconds) +
                    " )); while [ $(date +%s) -lt $end ]; do "
                    "ln -sfn " +
                    tree.RootOnly("") +
                    " n1 && mv -T n1 SUB; ln -sfn real n2 && mv -T n2 SUB; done");
    });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kSwapSeconds - 1);
    int runs = 0, written = 0;
    while (std::chrono::steady_clock::now() < end) {
        program_run::Outcome outcome = program_run::Run(tree.Options());
        ++runs;
        EXPECT_TRUE(outcome.exitCode == 0 || outcome.exitCode == 5) << outcome.errors;
        written += outcome.exitCode == 0;
        if (tree.Read(tree.RootOnly("TOP.ASC")) != kVictim) {
            ADD_FAILURE() << "root's file replaced by run " << runs;
            break;
        }
    }
    swapper.join();
    std::printf("%d runs, %d wrote the bulletin\n", runs, written);
    EXPECT_GT(runs, 0);
}

// A sysop log that another account's link brings in from root's files counts as missing, and the
// warning says why; the other logs are counted.
TEST(RootRunPathWalk, SysopLogBehindAnotherAccountsLinkIsMissing) {
    REQUIRE_ROOT_AND_SETPRIV();
    CronTree tree(0);
    // The logs in C:\LOGS, which the BBS's account writes; the boards where root keeps them.
    fixture::WriteFile(tree.Pod("NODE1/STATUS.DAT"),
                       fixture::StatusRecord("C:\\POD\\NODE1\\", "C:\\LOGS\\", true));
    fixture::WriteFile(tree.C("LOGS/SYSOP.LOG"), fixture::ReadFile(tree.Pod("NODE1/SYSOP.LOG")));
    GiveAll(tree.C("LOGS"), kBbsUser, kBbsGroup);
    fixture::WriteFile(tree.RootOnly("secret"),
                       fixture::DosLines({fixture::PostLine("Secret"), fixture::PostLine("Secret"),
                                          fixture::PostLine("Secret")}));
    Chmod(tree.RootOnly("secret"), 0600);
    PlantAs(kBbsUser, kBbsGroup, tree.C("LOGS"),
            "ln -s " + tree.RootOnly("secret") + " SYSOP1.LOG");
    tree.WriteConfig({"LASTLOG 1"});

    program_run::Outcome outcome = program_run::Run(tree.Options());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    std::string bulletin = tree.Bulletin();
    EXPECT_TRUE(IsNewBulletin(bulletin));
    EXPECT_GT(bulletin.find("Secret"), bulletin.find("General")) << "the secret posts counted";
    EXPECT_TRUE(Contains(outcome.errors, "warning")) << outcome.errors;
    EXPECT_TRUE(Contains(outcome.errors, "SYSOP1.LOG")) << outcome.errors;
    EXPECT_TRUE(Contains(outcome.errors, "uid 4242")) << outcome.errors;
}

// The configuration piped in, as "cat postpeak.cfg | postpeak /dev/stdin": the walk meets the
// link of /proc/self/fd that names a pipe, which only the host can follow, and reads it.
TEST(RootRunPathWalk, ConfigurationFromStandardInputsPipeIsRead) {
    REQUIRE_ROOT_AND_SETPRIV();
    CronTree tree(0);
    program_run::Options options = tree.Options();
    options.binary = "/bin/sh";
    options.arguments = {"-c", "cat postpeak.cfg | \"$0\" /dev/stdin",
                         program_run::Program(tree.Options())};
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(IsNewBulletin(tree.Bulletin()));
}

// ---- RUNERROR.LOG and the BBS's files ---------------------------------------------------------

// Where standard error says a run opened a file, from a run that records its operations: the
// ordinal of the first open of a path that ends in ending.
std::string OpenOrdinal(const std::string& operations, const std::string& ending) {
    std::istringstream lines(fixture::FileExists(operations) ? fixture::ReadFile(operations) : "");
    for (std::string op, ordinal, path;
         lines >> op >> ordinal >> std::ws && std::getline(lines, path);) {
        if (op == "open" && path.ends_with(ending)) return ordinal;
    }
    return "";
}

// RUNERROR.LOG as a link to one of the BBS's files that the run has named but not read yet (a
// later node's STATUS.DAT, the board file whose open failed): the entry never goes there.
TEST(ErrorLogOfARootRun, IsNeverABbsFileNamedSoFar) {
    REQUIRE_ROOT_AND_SETPRIV();
    struct Case {
        const char* name;
        const char* file;  // below C:\POD
        bool hardLink;
    };
    const Case cases[] = {
        {"symbolic link to a later node's STATUS.DAT", "NODE2/STATUS.DAT", false},
        {"hard link to a later node's STATUS.DAT", "NODE2/STATUS.DAT", true},
        {"symbolic link to MBOARDS.DAT", "NODE1/MBOARDS.DAT", false},
        {"hard link to MBOARDS.DAT", "NODE1/MBOARDS.DAT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CronTree tree(0);
        fixture::WriteFile(tree.Pod("NODE2/STATUS.DAT"),
                           fixture::StatusRecord("", "C:\\POD\\NODE1\\"));
        tree.WriteConfig({"NODE2BBSDIR C:\\POD\\NODE2"});
        std::string target = tree.Pod(c.file);
        std::string before = fixture::ReadFile(target);
        program_run::Options options = tree.Options();
        bool boards = std::string(c.file).ends_with("MBOARDS.DAT");
        if (boards) {  // the run fails at the board file's open
            std::string operations = tree.C("operations");
            options.environment["POSTPEAK_FAULT_LOG"] = operations;
            ASSERT_EQ(program_run::Run(options).exitCode, 0);
            options.environment.erase("POSTPEAK_FAULT_LOG");
            std::string ordinal = OpenOrdinal(operations, "/NODE1/MBOARDS.DAT");
            ASSERT_NE(ordinal, "");
            options.environment["POSTPEAK_FAULT"] = "open:" + ordinal + ":ENOENT";
        } else {  // the run fails at node 1's STATUS.DAT
            fs::remove(tree.Pod("NODE1/STATUS.DAT"));
        }
        if (c.hardLink) {
            fs::create_hard_link(target, tree.Pod("RUNERROR.LOG"));
        } else {
            fs::create_symlink(target, tree.Pod("RUNERROR.LOG"));
        }

        program_run::Outcome outcome = program_run::Run(options);
        ExpectReportRefused(outcome, 2);
        EXPECT_TRUE(fixture::ReadFile(target) == before) << "the BBS's file changed";
    }
}

// OUTPUTFILE naming the working directory's RUNERROR.LOG, under any name or link, once replaced
// the error history with the bulletin.
TEST(ErrorLogOfARootRun, IsNeverReplacedByTheBulletin) {
    REQUIRE_ROOT_AND_SETPRIV();
    const std::string history = "Runtime Error Log\r\n(earlier entries)\r\n";
    struct Case {
        const char* name;
        const char* outputFile;
        const char* logName;  // empty: none
        bool link;            // BULLETS\LOG.LNK -> ../RUNERROR.LOG
    };
    const Case cases[] = {
        {"the log", "C:\\POD\\RUNERROR.LOG", "RUNERROR.LOG", false},
        {"the log in other case", "C:\\POD\\RUNERROR.LOG", "runerror.log", false},
        {"a link to the log", "C:\\POD\\BULLETS\\LOG.LNK", "RUNERROR.LOG", true},
        {"the log, not there yet", "C:\\POD\\RUNERROR.LOG", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CronTree tree(0);
        std::string log = tree.Pod(*c.logName != '\0' ? c.logName : "RUNERROR.LOG");
        if (*c.logName != '\0') fixture::WriteFile(log, history);
        if (c.link) fs::create_symlink("../RUNERROR.LOG", tree.Pod("BULLETS/LOG.LNK"));
        tree.WriteConfig({std::string("OUTPUTFILE ") + c.outputFile});

        program_run::Outcome outcome = program_run::Run(tree.Options());
        EXPECT_EQ(outcome.exitCode, 5) << outcome.errors;
        std::string after = tree.Read(log);
        if (*c.logName != '\0') {
            EXPECT_EQ(after.rfind(history, 0), 0u) << after;
        }
        EXPECT_FALSE(Contains(after, kCopyrightEnd)) << after;
        EXPECT_EQ(tree.Bulletin(), kPrevious);
    }
}

#else  // Windows

TEST(RootRunSteeredByTheBbsAccount, NeedsAPosixHost) {
    POSTPEAK_SKIP_ON_WINDOWS("root, setpriv and files of other accounts");
}

#endif

}  // namespace
