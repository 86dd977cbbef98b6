// RUNERROR.LOG as the runs that fail leave it: an entry is there whole or not at all, however the
// disk fills or memory runs out, and a report that fails says so on standard error. The header
// goes only into a log that the run makes.
#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"
#include "support/under_asan.h"

namespace {

namespace fs = std::filesystem;

const std::string kHeaderStart = "Runtime Error Log\r\n";
const std::string kEntryStart = "\r\n" + std::string(79, '\xC4') + "\r\nTime of error     : ";
const std::string kCaptureEnd =
    std::string(27, '\xC4') + "[ End of Screen Capture ]" + std::string(27, '\xC4') + "\r\n";

// One node whose MBOARDS.DAT is missing, so that every run fails with 2 and reports it; the
// configuration lies outside the working directory, which holds RUNERROR.LOG alone, on drive D.
class FailingRun {
  public:
    FailingRun() : bbs_(dir_.path()) {
        bbs_.AddNode(1);
        bbs_.WriteConfig({1}, {"LASTLOG 0"});
        fixture::MakeDirectories(Work(""));
    }

    std::string Work(const std::string& relative) const { return dir_ / ("work/" + relative); }
    std::string ErrorLogPath() const { return Work("RUNERROR.LOG"); }
    std::string ErrorLog() const {
        return fixture::FileExists(ErrorLogPath()) ? fixture::ReadFile(ErrorLogPath()) : "(none)";
    }
    const std::string& Root() const { return dir_.path(); }

    program_run::Options Options() const {
        return {
            .workingDirectory = Work(""),
            .arguments = {program_run::ConfigArgument(dir_ / "postpeak.cfg", "D:\\POSTPEAK.CFG")},
            .environment = {{"POSTPEAK_DRIVE_C", dir_ / "c"}, {"POSTPEAK_DRIVE_D", dir_.path()}},
            .shortPause = true,
            .timeoutSeconds = 30};
    }

  private:
    fixture::TempDir dir_;
    sample_bbs::Bbs bbs_;
};

// Whether text is, from at on, one whole entry of code and nothing after it.
testing::AssertionResult OneWholeEntry(const std::string& text, size_t at, int code) {
    if (text.compare(at, kEntryStart.size(), kEntryStart) != 0) {
        return testing::AssertionFailure() << "no entry starts at byte " << at;
    }
    std::string rest = text.substr(at);
    if (rest.find("Runtime error     : " + std::to_string(code) + ".\r\n") == std::string::npos) {
        return testing::AssertionFailure() << "the entry is not one of code " << code;
    }
    if (!rest.ends_with(kCaptureEnd) ||
        rest.find(kCaptureEnd) + kCaptureEnd.size() != rest.size()) {
        return testing::AssertionFailure() << "not one whole entry: " << rest.size() << " bytes";
    }
    return testing::AssertionSuccess();
}

// ---- The header ---------------------------------------------------------------------------------

// The header stands at the start of a log the run makes; an empty log that is already there (a
// sysop's touch, a log rotated by truncation) gets the entry alone, as any other log.
TEST(ErrorLogHeader, OnlyInALogTheRunMakes) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an empty log there" : "no log");
        FailingRun run;
        if (existing) fixture::WriteFile(run.ErrorLogPath(), "");
        program_run::Outcome outcome = program_run::Run(run.Options());
        ASSERT_EQ(outcome.exitCode, 2) << outcome.errors;
        std::string log = run.ErrorLog();
        size_t entry = existing ? 0 : log.find(kEntryStart);
        ASSERT_NE(entry, std::string::npos) << log;
        EXPECT_EQ(log.rfind(kHeaderStart, 0) == 0, !existing) << log.substr(0, 200);
        EXPECT_TRUE(OneWholeEntry(log, entry, 2));
    }
}

// ---- A full disk --------------------------------------------------------------------------------

// How the disk is made full, whichever this machine allows, best first.
enum class FullDisk { SmallTmpfs, FileSizeLimit, FaultSwitch };

const char* Described(FullDisk way) {
    switch (way) {
        case FullDisk::SmallTmpfs:
            return "a 64 KiB tmpfs as the working directory";
        case FullDisk::FileSizeLimit:
            return "a file size limit (ulimit -f)";
        case FullDisk::FaultSwitch:
            return "the fault switch (a write that ends short with ENOSPC)";
    }
    return "";
}

#ifndef _WIN32
// A tmpfs of 64 KiB over the working directory, unmounted at the end.
class SmallTmpfs {
  public:
    explicit SmallTmpfs(std::string path) : path_(std::move(path)) {
        mounted_ =
            geteuid() == 0 && mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k,mode=0777") == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::string path_;
    bool mounted_ = false;
};

// Fills the file system that holds path until no byte more fits.
void FillUp(const std::string& path) {
    std::ofstream filler(path, std::ios::binary);
    std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
}
#endif

// The ordinal of the write of the entry, from a run that records its operations.
std::string ErrorLogWrite(program_run::Options options) {
    const std::string operations = options.workingDirectory + "/../operations";
    options.environment["POSTPEAK_FAULT_LOG"] = operations;
    std::string log = fixture::ReadFile(options.workingDirectory + "/RUNERROR.LOG");
    program_run::Run(options);
    fixture::WriteFile(options.workingDirectory + "/RUNERROR.LOG", log);
    std::string ordinal = "1";
    std::istringstream lines(fixture::ReadFile(operations));
    for (std::string op, number, path;
         lines >> op >> number >> std::ws && std::getline(lines, path);) {
        if (op == "write" && path.ends_with("RUNERROR.LOG")) ordinal = number;
    }
    fs::remove(operations);
    return ordinal;
}

// An earlier log of a page less 300 bytes: the entry fits in what is left of its page only in
// part, so that the write of it ends short.
std::string EarlierLog() {
    std::string log = kHeaderStart + "(earlier entries)\r\n";
    log.resize(4096 - 300, '.');
    return log;
}

// The run fails (2), and its report fails at the entry's write: the process ends with the
// write's code, standard error says that the entry was not written and why, and the log is as
// it was, so that the next entry, once there is room, follows the earlier ones whole.
TEST(FullDiskErrorLog, LeavesTheEntryWholeOrAbsent) {
    FailingRun run;
    const std::string earlier = EarlierLog();
    fixture::WriteFile(run.ErrorLogPath(), earlier);
    program_run::Options options = run.Options();
    FullDisk way = FullDisk::FaultSwitch;
#ifndef _WIN32
    SmallTmpfs tmpfs(run.Work(""));
    if (tmpfs.mounted()) {
        way = FullDisk::SmallTmpfs;
        fixture::WriteFile(run.ErrorLogPath(), earlier);
        FillUp(run.Work("filler"));
    } else {
        way = FullDisk::FileSizeLimit;
        options.fileSizeLimitBytes = earlier.size() + 300;
    }
#else
    // Windows lets a write end short on purpose only through the switch.
#endif
    if (way == FullDisk::FaultSwitch) {
        options.environment["POSTPEAK_FAULT"] = "write:" + ErrorLogWrite(options) + ":short";
    }
    std::printf("[ info ] full disk: %s\n", Described(way));
    RecordProperty("full_disk", Described(way));

    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 101) << outcome.errors;
    EXPECT_NE(outcome.errors.find("PostPeak: run-time error 2: File not found: opening "
                                  "C:\\POD\\NODE1\\MBOARDS.DAT"),
              std::string::npos)
        << outcome.errors;
    EXPECT_NE(outcome.errors.find(" Its report failed with run-time error 101: Disk write error: "
                                  "writing RUNERROR.LOG"),
              std::string::npos)
        << outcome.errors;
    const char* reason = way == FullDisk::FileSizeLimit ? "file too large" : "no space left";
    EXPECT_NE(outcome.errors.find(reason), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("the entry was not written"), std::string::npos)
        << outcome.errors;
    ASSERT_EQ(run.ErrorLog(), earlier) << "a fragment of the entry was left";

    // Room again: the next entry follows the earlier ones, glued onto nothing.
    fs::remove(run.Work("filler"));
    options.fileSizeLimitBytes = 0;
    options.environment.erase("POSTPEAK_FAULT");
    outcome = program_run::Run(options);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.errors;
    std::string log = run.ErrorLog();
    ASSERT_EQ(log.rfind(earlier, 0), 0u);
    EXPECT_TRUE(OneWholeEntry(log, earlier.size(), 2));
}

// ---- Reports that fail --------------------------------------------------------------------------

// No descriptor to spare: the run fails with 4 and so does its report, and standard error says
// that the report failed, though its code is the run's.
TEST(FailedReport, IsToldOnStandardErrorWhateverItsCode) {
    POSTPEAK_SKIP_ON_WINDOWS("a limit on open descriptors");
    FailingRun run;
    // The board file held open and the three standard ones fill a limit of four.
    sample_bbs::Bbs bbs(run.Root());
    bbs.SetBoards({{.name = "General"}});
    fixture::MakeDirectories(run.Root() + "/c/pod/bulletins");
    bbs.WriteConfig({1}, {"LASTLOG 0", "OUTPUTFILE C:\\POD\\BULLETINS\\BULLETIN.TXT"});
    program_run::Options options = run.Options();
    options.openFileLimit = 4;
    program_run::Outcome outcome = program_run::Run(options);
    EXPECT_EQ(outcome.signal, 0);
    ASSERT_EQ(outcome.exitCode, 4) << outcome.errors;
    EXPECT_EQ(run.ErrorLog(), "(none)");
    EXPECT_NE(outcome.errors.find("PostPeak: run-time error 4: Too many open files"),
              std::string::npos)
        << outcome.errors;
    // Creating the log, or as root opening it: the walk to it needs a descriptor of its own.
    size_t told =
        outcome.errors.find(" Its report failed with run-time error 4: Too many open files: ");
    ASSERT_NE(told, std::string::npos) << outcome.errors;
    std::string what = outcome.errors.substr(told);
    EXPECT_TRUE(what.find("creating RUNERROR.LOG") != std::string::npos ||
                what.find("opening RUNERROR.LOG") != std::string::npos)
        << outcome.errors;
}

// ---- Memory exhausted ---------------------------------------------------------------------------

// Under a limit on the address space that runs out somewhere in the run, the run ends with 203,
// never with an abort, and its entry is written. The limits are tried downward from one under
// which the run succeeds to the first under which the program's libraries no longer load.
TEST(MemoryExhausted, IsHeapOverflowWhereverItHappens) {
    POSTPEAK_SKIP_ON_WINDOWS("a limit on the address space");
#if defined(POSTPEAK_TEST_UNDER_ASAN)
    GTEST_SKIP() << "the sanitizer reserves terabytes of shadow memory up front";
#endif
    FailingRun run;
    // A run that gets as far as the bulletin, with a node directory of many names to list.
    sample_bbs::Bbs bbs(run.Root());
    bbs.SetBoards({{.name = "General"}, {.name = "Trade"}});
    for (int day = 0; day < 40; ++day) bbs.WriteLog(1, day, {fixture::PostLine("General")});
    for (int i = 0; i < 3000; ++i) {
        fixture::WriteFile(run.Root() + "/c/pod/node1/other" + std::to_string(i) + ".msg", "");
    }
    bbs.WriteConfig({1}, {"LASTLOG 60"});

    auto runUnder = [&](size_t kib) {
        fs::remove(run.ErrorLogPath());
        program_run::Options options = run.Options();
        options.memoryLimitBytes = kib * 1024;
        return program_run::Run(options);
    };
    constexpr int kLoaderFailed = 127;  // the program's libraries did not fit
    constexpr size_t kCoarse = 256;
    constexpr size_t kFine = 16;
    size_t kib = 64 * 1024;
    ASSERT_EQ(runUnder(kib).exitCode, 0) << "the run needs more than " << kib << " KiB";
    while (kib > kCoarse && runUnder(kib - kCoarse).exitCode == 0) kib -= kCoarse;

    int exhausted = 0;
    int unreported = 0;
    for (; kib > kFine; kib -= kFine) {
        program_run::Outcome outcome = runUnder(kib);
        SCOPED_TRACE(std::to_string(kib) + " KiB: " + outcome.errors);
        ASSERT_EQ(outcome.signal, 0);
        if (outcome.exitCode == kLoaderFailed) break;
        if (outcome.exitCode == 0) continue;
        ASSERT_EQ(outcome.exitCode, 203);
        ++exhausted;
        EXPECT_NE(outcome.errors.find("PostPeak: run-time error 203: Heap overflow error"),
                  std::string::npos);
        // The entry is written, unless memory ran out before even the reserve was taken.
        std::string log = run.ErrorLog();
        size_t entry = log.find(kEntryStart);
        if (outcome.errors.find(" Its report failed") != std::string::npos) {
            EXPECT_EQ(log.find(kEntryStart, entry + 1), std::string::npos);
            ++unreported;
        } else {
            ASSERT_NE(entry, std::string::npos) << "no entry";
            EXPECT_TRUE(OneWholeEntry(log, entry, 203));
        }
    }
    std::printf(
        "[ info ] %d limits ran out of memory (%d too soon for an entry), down to %zu KiB\n",
        exhausted, unreported, kib);
    EXPECT_GT(exhausted, unreported) << "no limit ran out of memory where an entry could be made";
}

}  // namespace
