// Walks every file operation of a whole run: one clean run records them all, then each one is made
// to fail in turn (and each operation of the error report, on top of a first failure), and the
// run's ends are checked: exit code, RUNERROR.LOG entry, the bulletin and the BBS's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "counting/log_scanner.h"
#include "support/fixture.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kCopyrightEnd = "Copyright (C) 1994 The PostPeak developers\r\n";
const std::string kEntryRule(79, '\xC4');
const std::string kHeaderTitle = "Runtime Error Log";

// ---- What a failure of each operation means -------------------------------------------------

enum class Kind {
    Config,
    Status,
    Boards,
    Log,
    Bulletin,
    BulletinTemporary,  // the new bulletin under its temporary name (where there are no unnamed
                        // files)
    BulletinDirectory,
    ErrorLog,
    ErrorLogDirectory,
    Directory,
    Unknown
};

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Config:
            return "configuration";
        case Kind::Status:
            return "STATUS.DAT";
        case Kind::Boards:
            return "MBOARDS.DAT";
        case Kind::Log:
            return "sysop log";
        case Kind::Bulletin:
            return "bulletin";
        case Kind::BulletinTemporary:
            return "bulletin's temporary";
        case Kind::BulletinDirectory:
            return "bulletin's directory";
        case Kind::ErrorLog:
            return "RUNERROR.LOG";
        case Kind::ErrorLogDirectory:
            return "RUNERROR.LOG's directory";
        case Kind::Directory:
            return "directory";
        case Kind::Unknown:
            break;
    }
    return "unknown file";
}

// The directories of the walk's BBS that the run writes in, by their names.
const std::string kOutputDirectory = "out";
const std::string kWorkingDirectory = "work";

Kind KindOf(const std::string& path) {
    fs::path file(path);
    std::string name = file.filename().string();
    std::string parent = file.parent_path().filename().string();
    // The bulletin's directory itself (held open, synced), and the bulletin's new file while it is
    // unnamed ("out/." when it is made, "out/#inode (deleted)" after) or under a temporary name.
    if (name == kOutputDirectory) return Kind::BulletinDirectory;
    if (path == "." || name == kWorkingDirectory) return Kind::ErrorLogDirectory;
    if (parent == kOutputDirectory && (name == "." || name.rfind("#", 0) == 0)) {
        return Kind::Bulletin;
    }
    if (name == "POSTPEAK.CFG") return Kind::Config;
    if (name == "STATUS.DAT") return Kind::Status;
    if (name == "MBOARDS.DAT") return Kind::Boards;
    if (name.rfind("SYSOP", 0) == 0 && name.size() > 4 && name.ends_with(".LOG")) return Kind::Log;
    if (name == "BULLETIN.TXT") return Kind::Bulletin;
    if (name.rfind(".BULLETIN.TXT.", 0) == 0) return Kind::BulletinTemporary;
    if (name == "RUNERROR.LOG") return Kind::ErrorLog;
    return Kind::Unknown;
}

struct Operation {
    std::string op;
    long ordinal = 0;
    std::string path;
};

// A listing reads a directory to look a name up, and a node's directory is opened to open the logs
// in it; every other operation is on what it names.
Kind KindOf(const Operation& operation) {
    if (operation.op == "list") return Kind::Directory;
    Kind kind = KindOf(operation.path);
    bool logDirectory =
        kind == Kind::Unknown && operation.op == "open" && fs::is_directory(operation.path);
    return logDirectory ? Kind::Directory : kind;
}

bool IsOutput(Kind kind) {
    return kind == Kind::Bulletin || kind == Kind::BulletinTemporary ||
           kind == Kind::BulletinDirectory || kind == Kind::ErrorLog ||
           kind == Kind::ErrorLogDirectory;
}

bool IsErrorLog(Kind kind) {
    return kind == Kind::ErrorLog || kind == Kind::ErrorLogDirectory;
}

// The errno values injected for each operation and the code that ends the run. A close means
// a failed read on a file that was read and a failed write on one that was written.
struct Injection {
    const char* op;
    const char* error;
    int inputCode;
    int outputCode;
};

const Injection kInjections[] = {
    {"open", "ENOENT", 2, 2},      {"open", "EACCES", 5, 5},       {"create", "EACCES", 5, 5},
    {"create", "EROFS", 150, 150}, {"create", "ENOSPC", 101, 101}, {"read", "EIO", 100, 100},
    {"size", "EIO", 100, 100},     {"seek", "EIO", 100, 100},      {"write", "ENOSPC", 101, 101},
    {"write", "EIO", 101, 101},    {"flush", "ENOSPC", 101, 101},  {"flush", "EIO", 101, 101},
    {"close", "EIO", 100, 101},    {"rename", "EACCES", 5, 5},     {"rename", "EXDEV", 17, 17},
    {"list", "EACCES", 0, 0},  // ends no run (see kExceptions)
    {"list", "EMFILE", 0, 0},      {"permissions", "EPERM", 0, 0}, {"lock", "ENOLCK", 0, 0},
};

// How a failure ends, where it is not simply the end of the run with the operation's code.
enum class Meaning {
    EndsRun,        // the run ends with this failure's code, reported in RUNERROR.LOG
    LogMissing,     // a sysop log that cannot be opened is a day without posts: the run succeeds
    ReportBroken,   // the report itself fails: the process ends with this code, the entry partial
    NameAsWritten,  // a directory that cannot be listed has no other case of a name to offer
    Ignored,        // the run goes on as if nothing had failed
    FailsAfterPlacing,  // the new bulletin is in place, and then the run ends with this code
    OpenedByPath,       // a log directory that cannot be held open has its logs opened by path
};

struct Exception {
    Kind kind;
    const char* op;
    const char* error;  // nullptr: whatever the error
    Meaning meaning;
    int code;  // the code of the end instead of the injection's; 0 for the injection's
};

// Opening a log includes the test that it is a regular file. A directory is listed only for a name
// not there as written, which is then taken as written; in this BBS every such name is a day's log
// missing in every case, so the run ends as the clean one did (a log looked up with no descriptor
// free is missing too, as one that cannot be opened for want of one is). So does a run whose log
// directory cannot be held open: its logs are opened by their paths.
// The bulletin: a directory that is not there is 3; one that takes no new file has the bulletin
// written in place; a lock or a mode or owner not given changes nothing for the run; a sync of the
// directory comes after the new bulletin has its name, and so does the close of the new file,
// which keeps its lock until then (another run's clean-up must not take it). Under a temporary
// name the new file is asked what it is, to see that the name is still its own (another run's
// clean-up might have taken it): where that cannot be told, it is taken for its own.
// RUNERROR.LOG: every failure breaks the report (an existing log that cannot be continued keeps
// its entries) but these: its lock is not needed to keep the entry whole, and a log that vanishes
// between the look and the open is looked for again (see ErrorLogOpenMeaning).
const Exception kExceptions[] = {
    {Kind::Log, "open", nullptr, Meaning::LogMissing, 0},
    {Kind::Log, "size", nullptr, Meaning::LogMissing, 0},
    {Kind::Directory, "list", nullptr, Meaning::NameAsWritten, 0},
    {Kind::Directory, "open", nullptr, Meaning::OpenedByPath, 0},
    {Kind::BulletinDirectory, "open", "ENOENT", Meaning::EndsRun, 3},
    {Kind::BulletinDirectory, "flush", nullptr, Meaning::FailsAfterPlacing, 0},
    {Kind::Bulletin, "close", nullptr, Meaning::FailsAfterPlacing, 0},
    {Kind::Bulletin, "create", "EACCES", Meaning::Ignored, 0},
    {Kind::Bulletin, "lock", nullptr, Meaning::Ignored, 0},
    {Kind::Bulletin, "permissions", nullptr, Meaning::Ignored, 0},
    {Kind::BulletinTemporary, "size", nullptr, Meaning::Ignored, 0},
    {Kind::ErrorLogDirectory, "open", "ENOENT", Meaning::ReportBroken, 3},
    {Kind::ErrorLog, "lock", nullptr, Meaning::EndsRun, 0},
};

struct MeaningAndCode {
    Meaning meaning;
    int code;
};

MeaningAndCode MeaningOf(Kind kind, const Injection& injection) {
    int code = IsOutput(kind) ? injection.outputCode : injection.inputCode;
    for (const Exception& e : kExceptions) {
        if (e.kind == kind && injection.op == std::string(e.op) &&
            (e.error == nullptr || injection.error == std::string(e.error))) {
            return {e.meaning, e.code != 0 ? e.code : code};
        }
    }
    // The temporary is the bulletin but for its own exceptions.
    if (kind == Kind::BulletinTemporary) return MeaningOf(Kind::Bulletin, injection);
    return {IsErrorLog(kind) ? Meaning::ReportBroken : Meaning::EndsRun, code};
}

// Opening RUNERROR.LOG to append: "not found" for a log that is there makes the run try to make
// it, which fails as it is there, and then open it again, which works: the entry is complete.
// (With no log there, the log is made without an open. Before, "not found" made a new log, and
// for a log that was there that failed with 5: now a log made by another run at the same moment
// is continued.)
MeaningAndCode ErrorLogOpenMeaning(const Injection& injection) {
    if (std::string(injection.error) == "ENOENT") return {Meaning::EndsRun, 0};
    return {Meaning::ReportBroken, injection.outputCode};
}

std::string Description(int code) {
    static const std::map<int, std::string> kDescriptions = {
        {2, "File not found"},
        {3, "Path not found"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {17, "Cannot rename across drives"},
        {100, "Disk read error"},
        {101, "Disk write error"},
        {150, "Disk is write-protected"},
    };
    auto it = kDescriptions.find(code);
    return it == kDescriptions.end() ? "?" : it->second;
}

// ---- The fixture BBS -------------------------------------------------------------------------

std::vector<Operation> ReadOperations(const std::string& logPath) {
    std::vector<Operation> operations;
    if (!fixture::FileExists(logPath)) return operations;
    std::istringstream in(fixture::ReadFile(logPath));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Operation operation;
        fields >> operation.op >> operation.ordinal;
        std::getline(fields >> std::ws, operation.path);
        operations.push_back(operation);
    }
    return operations;
}

std::string FaultSetting(const Operation& operation, const std::string& error) {
    return operation.op + ":" + std::to_string(operation.ordinal) + ":" + error;
}

// Every file below a directory with its type, mode and bytes, to see that nothing changed.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string state = std::to_string(static_cast<int>(entry.symlink_status().type())) + " " +
                            std::to_string(static_cast<int>(entry.symlink_status().permissions()));
        if (entry.is_regular_file()) state += " " + fixture::ReadFile(entry.path().string());
        files[fs::relative(entry.path(), root).string()] = state;
    }
    return files;
}

std::vector<std::string> Names(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string BoardName(int i) {
    return "Board " + std::to_string(i) + ": talk about everything under the sun";
}

constexpr int kBoards = 56;

std::string OldErrorLog() {
    std::vector<std::string> lines = {
        kHeaderTitle, std::string(79, '\xCD'), "", "(an earlier run's log)", "",
        kEntryRule,   "Runtime error     : 2."};
    return fixture::DosLines(lines) + "\x1A";
}

// A BBS of two nodes with 56 boards (a bulletin of several kilobytes), logs of which one spans
// several of the scan's buffers and one day is missing, a previous bulletin and, on request, a
// RUNERROR.LOG from earlier runs that ends in an end-of-file mark.
class FaultBbs {
  public:
    explicit FaultBbs(bool withErrorLog) {
        fixture::WriteFile(Bbs("NODE1/STATUS.DAT"),
                           fixture::StatusRecord("C:\\DATA\\", "C:\\NODE1\\", true));
        fixture::WriteFile(Bbs("NODE2/STATUS.DAT"),
                           fixture::StatusRecord("C:\\WRONG\\", "C:\\NODE2\\", false));
        std::vector<fixture::Board> boards;
        for (int i = 1; i <= kBoards; ++i) {
            fixture::Board board{BoardName(i), static_cast<uint8_t>(i % 2 == 0 ? 1 : 2)};
            if (i == 3)
                board.name =
                    "\x03"
                    "4" +
                    board.name;  // stored with a colour code
            boards.push_back(board);
        }
        boards.push_back({"Net mail", 3});  // not selected: its posts are never listed
        fixture::WriteFile(Bbs("DATA/MBOARDS.DAT"), fixture::BoardFile(boards));

        std::vector<std::string> big, small;
        for (size_t size = 0; size < 2 * log_scanner::kFileTextBufferSize;) {
            for (int i = 1; i <= kBoards; ++i) {
                big.push_back(fixture::PostLine(BoardName(i)));
                size += big.back().size() + 2;
            }
        }
        big.push_back("12:01 Caller logged off");
        small.push_back(fixture::PostLine(BoardName(1)));
        small.push_back(fixture::PostLine("Net mail"));
        fixture::WriteFile(Bbs("NODE1/SYSOP.LOG"), fixture::DosLines(small));
        fixture::WriteFile(Bbs("NODE1/SYSOP1.LOG"), fixture::DosLines(big));
        fixture::WriteFile(Bbs("NODE1/SYSOP3.LOG"),
                           fixture::DosLines({fixture::PostLine(BoardName(2))}));
        fixture::WriteFile(Bbs("NODE2/SYSOP.LOG"),
                           fixture::DosLines({fixture::PostLine(BoardName(5))}));
        fixture::WriteFile(Bbs("NODE2/SYSOP2.LOG"),
                           fixture::DosLines({"12:00 Node 2 up", fixture::PostLine(BoardName(7))}));

        fixture::WriteFile(Bbs("POSTPEAK.CFG"),
                           fixture::DosLines({
                               "; Nightly statistics for the two nodes.",
                               "; The bulletin goes to the display directory on drive D.",
                               "NODE1BBSDIR C:\\NODE1",
                               "NODE2BBSDIR C:\\NODE2",
                               "OUTPUTFILE D:\\BULLETIN.TXT",
                               "USELOCAL",
                               "USEECHO",
                               "TOPSL 255",
                               "LASTLOG 3",
                               "NUMBASES 60",
                               "TITLESTR Busiest bases this week",
                           }));
        previousBulletin_ = "An earlier bulletin\r\n";
        fixture::WriteFile(dir_ / "out/BULLETIN.TXT", previousBulletin_);
        fixture::MakeDirectories(dir_ / "work");
        fixture::MakeDirectories(dir_ / "faults");
        if (withErrorLog) {
            previousErrorLog_ = OldErrorLog();
            fixture::WriteFile(ErrorLogPath(), previousErrorLog_);
        }
        bbsSnapshot_ = Snapshot(dir_ / "bbs");
    }

    std::string Bbs(const std::string& relative) const { return dir_ / ("bbs/" + relative); }
    std::string ErrorLogPath() const { return dir_ / "work/RUNERROR.LOG"; }
    std::string BulletinPath() const { return dir_ / "out/BULLETIN.TXT"; }
    const std::string& PreviousBulletin() const { return previousBulletin_; }
    const std::string& PreviousErrorLog() const { return previousErrorLog_; }
    bool HadErrorLog() const { return !previousErrorLog_.empty(); }

    // Puts the output and the error log back as they were before a run.
    void Reset() const {
        fixture::WriteFile(BulletinPath(), previousBulletin_);
        for (const std::string& name : Names(dir_ / "out")) {
            if (name != "BULLETIN.TXT") fs::remove(dir_ / ("out/" + name));
        }
        fs::remove_all(dir_ / "work");
        fixture::MakeDirectories(dir_ / "work");
        if (HadErrorLog()) fixture::WriteFile(ErrorLogPath(), previousErrorLog_);
        fs::remove(OperationLog());
    }

    std::string OperationLog() const { return dir_ / "faults/operations"; }

    program_run::Outcome Run(const std::string& faults, bool record) const {
        program_run::Options options;
        options.binary = POSTPEAK_FAULTS_BINARY;
        options.workingDirectory = dir_ / "work";
        options.arguments = {program_run::ConfigArgument(Bbs("POSTPEAK.CFG"), "C:\\POSTPEAK.CFG")};
        options.timeoutSeconds = 30;
        options.environment = {{"POSTPEAK_DRIVE_C", dir_ / "bbs"},
                               {"POSTPEAK_DRIVE_D", dir_ / "out"},
                               {"POSTPEAK_PAUSE_MS", "0"}};
        if (!faults.empty()) options.environment["POSTPEAK_FAULT"] = faults;
        if (record) options.environment["POSTPEAK_FAULT_LOG"] = OperationLog();
        return program_run::Run(options);
    }

    bool BbsUnchanged() const { return Snapshot(dir_ / "bbs") == bbsSnapshot_; }
    std::vector<std::string> OutputNames() const { return Names(dir_ / "out"); }
    std::vector<std::string> WorkNames() const { return Names(dir_ / "work"); }

  private:
    fixture::TempDir dir_;
    std::string previousBulletin_;
    std::string previousErrorLog_;
    std::map<std::string, std::string> bbsSnapshot_;
};

// ---- The checks ------------------------------------------------------------------------------

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

int EntryCount(const std::string& log) {
    int count = 0;
    for (const std::string& line : Lines(log)) count += line == kEntryRule;
    return count;
}

// The last entry of a log, when it is complete: 35 lines from its empty first line.
bool CompleteLastEntry(const std::string& log, int code, std::string& problem) {
    std::vector<std::string> lines = Lines(log);
    if (!log.ends_with("\r\n") || lines.size() < 35) {
        problem = "RUNERROR.LOG holds no complete entry";
        return false;
    }
    std::vector<std::string> entry(lines.end() - 35, lines.end());
    std::string expectCode = "Runtime error     : " + std::to_string(code) + ".";
    std::string expectText = "Error description : " + Description(code) + ".";
    if (!entry[0].empty() || entry[1] != kEntryRule || entry[3] != expectCode ||
        entry[5] != expectText ||
        entry[34].find("[ End of Screen Capture ]") == std::string::npos) {
        problem = "last RUNERROR.LOG entry is not that of code " + std::to_string(code) + ": \"" +
                  entry[3] + "\" / \"" + entry[5] + "\"";
        return false;
    }
    return true;
}

struct Expectation {
    bool runFails = false;
    int reportedCode = 0;  // the code shown and logged
    int exitCode = 0;
    Meaning meaning = Meaning::EndsRun;
    bool skipsExistingLog = false;  // a log with posts was left out
    bool bulletinNew = false;       // a run that fails has put the new bulletin in place first
};

std::vector<std::string> Check(const FaultBbs& bbs, const program_run::Outcome& outcome,
                               const Expectation& expect, const std::string& cleanBulletin) {
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(text); };

    if (outcome.signal != 0) problem("ended by signal " + std::to_string(outcome.signal));
    if (outcome.exitCode != expect.exitCode) {
        problem("exit code " + std::to_string(outcome.exitCode) + ", expected " +
                std::to_string(expect.exitCode));
    }
    if (!bbs.BbsUnchanged()) problem("the BBS's files changed");

    std::vector<std::string> outputs = bbs.OutputNames();
    if (outputs != std::vector<std::string>{"BULLETIN.TXT"}) {
        std::string list;
        for (const std::string& name : outputs) list += " " + name;
        problem("output directory holds:" + list);
    }
    std::string bulletin =
        fixture::FileExists(bbs.BulletinPath()) ? fixture::ReadFile(bbs.BulletinPath()) : "";
    if (expect.runFails && !expect.bulletinNew) {
        if (bulletin != bbs.PreviousBulletin()) problem("previous bulletin not intact");
    } else if (expect.bulletinNew) {
        if (bulletin != cleanBulletin) problem("new bulletin not in place");
    } else if (!bulletin.ends_with(kCopyrightEnd)) {
        problem("bulletin incomplete");
    } else if (expect.skipsExistingLog == (bulletin == cleanBulletin)) {
        problem(expect.skipsExistingLog ? "a skipped log's posts were counted"
                                        : "bulletin differs from the clean run's");
    }

    for (const std::string& name : bbs.WorkNames()) {
        if (name != "RUNERROR.LOG") problem("working directory holds " + name);
    }
    bool logExists = fixture::FileExists(bbs.ErrorLogPath());
    std::string log = logExists ? fixture::ReadFile(bbs.ErrorLogPath()) : "";
    std::string kept = bbs.PreviousErrorLog();
    if (!kept.empty()) kept.pop_back();  // the end-of-file mark gives way to the next entry
    std::string why;
    if (!expect.runFails) {
        if (log != bbs.PreviousErrorLog()) problem("RUNERROR.LOG changed by a run that succeeded");
    } else if (expect.meaning == Meaning::ReportBroken) {
        // The entry may stop anywhere, but what was in the log before stays.
        if (bbs.HadErrorLog() && log.rfind(kept, 0) != 0) problem("earlier RUNERROR.LOG lost");
        if (EntryCount(log) > EntryCount(kept) + 1) problem("more than one new entry");
    } else {
        if (bbs.HadErrorLog() ? log.rfind(kept, 0) != 0 : !log.starts_with(kHeaderTitle + "\r\n")) {
            problem(bbs.HadErrorLog() ? "earlier RUNERROR.LOG not continued"
                                      : "new RUNERROR.LOG without its header");
        }
        if (EntryCount(log) != EntryCount(kept) + 1) problem("not exactly one new entry");
        if (!CompleteLastEntry(log, expect.reportedCode, why)) problem(why);
    }

    if (expect.runFails) {
        std::string shown = "[> Runtime error     : " + std::to_string(expect.reportedCode) + ".";
        if (outcome.output.find(shown) == std::string::npos)
            problem("screen lacks \"" + shown + "\"");
        std::string told = "run-time error " + std::to_string(expect.exitCode) + ":";
        if (outcome.errors.find(told) == std::string::npos) {
            problem("standard error lacks \"" + told + "\"");
        }
    }
    return problems;
}

const Injection* FindInjection(const std::string& op, const std::string& error) {
    for (const Injection& injection : kInjections) {
        if (op == injection.op && error == injection.error) return &injection;
    }
    return nullptr;
}

struct Tally {
    std::map<std::string, bool> operations;  // "op ordinal file" -> every injection passed
    int runs = 0;
    int failedRuns = 0;

    void Note(const std::string& operation, bool passed) {
        auto [it, added] = operations.emplace(operation, passed);
        if (!added) it->second = it->second && passed;
        ++runs;
        failedRuns += passed ? 0 : 1;
    }
    int Passed() const {
        int passed = 0;
        for (const auto& [name, ok] : operations) passed += ok;
        return passed;
    }
};

class FaultWalk : public ::testing::TestWithParam<bool> {};

TEST_P(FaultWalk, EveryFileOperationFailsCleanly) {
    FaultBbs bbs(GetParam());

    program_run::Outcome clean = bbs.Run("", true);
    ASSERT_EQ(clean.exitCode, 0) << clean.errors;
    std::string cleanBulletin = fixture::ReadFile(bbs.BulletinPath());
    ASSERT_TRUE(cleanBulletin.ends_with(kCopyrightEnd));
    ASSERT_GT(cleanBulletin.size(), 4096u) << "the bulletin should span several kilobytes";
    std::vector<Operation> operations = ReadOperations(bbs.OperationLog());
    ASSERT_FALSE(operations.empty());

    Tally tally;
    auto runOne = [&](const std::string& faults, const Operation& target, const Expectation& expect,
                      const std::string& label) {
        bbs.Reset();
        program_run::Outcome outcome = bbs.Run(faults, false);
        std::vector<std::string> problems = Check(bbs, outcome, expect, cleanBulletin);
        std::string text;
        for (const std::string& p : problems) text += "\n  " + p;
        if (!problems.empty()) ADD_FAILURE() << "POSTPEAK_FAULT=" << faults << " " << label << text;
        tally.Note(target.op + " " + std::to_string(target.ordinal) + " " + label,
                   problems.empty());
    };

    // Each operation of the run, failing alone.
    Operation firstFailure;
    for (const Operation& operation : operations) {
        Kind kind = KindOf(operation);
        if (kind == Kind::Unknown) {
            ADD_FAILURE() << "operation on a file the walk does not know: " << operation.path;
            continue;
        }
        bool matched = false;
        for (const Injection& injection : kInjections) {
            if (operation.op != injection.op) continue;
            matched = true;
            auto [meaning, code] = MeaningOf(kind, injection);
            Expectation expect;
            expect.meaning = meaning;
            if (meaning == Meaning::LogMissing) {
                expect.skipsExistingLog = fixture::FileExists(operation.path);
            } else if (meaning != Meaning::NameAsWritten && meaning != Meaning::Ignored &&
                       meaning != Meaning::OpenedByPath) {
                expect.runFails = true;
                expect.reportedCode = expect.exitCode = code;
                expect.bulletinNew = meaning == Meaning::FailsAfterPlacing;
            }
            runOne(FaultSetting(operation, injection.error), operation, expect, KindName(kind));
        }
        if (!matched) ADD_FAILURE() << "no injection for operation " << operation.op;
    }

    // The error report's own operations, under three first failures: one early in the run, the
    // bulletin put in place, and the last operation of all, the sync of the bulletin's directory
    // after that, which fails with the new bulletin in place.
    std::vector<Operation> firsts;
    for (const Operation& operation : operations) {
        if (operation.op == "read" && KindOf(operation) == Kind::Status) {
            firsts.push_back(operation);
            break;
        }
    }
    for (auto it = operations.rbegin(); it != operations.rend(); ++it) {
        if (it->op == "rename") {
            firsts.push_back(*it);
            break;
        }
    }
    firsts.push_back(operations.back());
    for (const Operation& first : firsts) {
        const char* firstError = first.op == "rename" ? "EXDEV" : "EIO";
        const Injection* firstInjection = FindInjection(first.op, firstError);
        ASSERT_NE(firstInjection, nullptr);
        int firstCode =
            IsOutput(KindOf(first)) ? firstInjection->outputCode : firstInjection->inputCode;
        std::string firstFault = FaultSetting(first, firstError);
        bbs.Reset();
        program_run::Outcome failed = bbs.Run(firstFault, true);
        ASSERT_EQ(failed.exitCode, firstCode) << firstFault;
        std::vector<Operation> reportOperations;
        for (const Operation& operation : ReadOperations(bbs.OperationLog())) {
            if (IsErrorLog(KindOf(operation))) reportOperations.push_back(operation);
        }
        ASSERT_FALSE(reportOperations.empty());
        long firstSize = 0;
        for (const Operation& operation : reportOperations) {
            if (operation.op == "size" && firstSize == 0) firstSize = operation.ordinal;
        }
        for (const Operation& operation : reportOperations) {
            Kind kind = KindOf(operation);
            for (const Injection& injection : kInjections) {
                if (operation.op != injection.op) continue;
                auto [meaning, code] = kind == Kind::ErrorLog && operation.op == "open"
                                           ? ErrorLogOpenMeaning(injection)
                                           : MeaningOf(kind, injection);
                Expectation expect;
                expect.runFails = true;
                expect.reportedCode = firstCode;
                expect.meaning = meaning;
                expect.exitCode = meaning == Meaning::ReportBroken ? code : firstCode;
                // Cutting the end-of-file mark off the log is its second size change, a write.
                if (operation.op == "size" && operation.ordinal != firstSize) {
                    expect.exitCode = 101;
                }
                // The first failure put the new bulletin in place before it failed.
                expect.bulletinNew =
                    MeaningOf(KindOf(first), *firstInjection).meaning == Meaning::FailsAfterPlacing;
                runOne(firstFault + "," + FaultSetting(operation, injection.error), operation,
                       expect,
                       std::string("RUNERROR.LOG after ") + first.op + " " +
                           std::to_string(first.ordinal));
            }
        }
    }

    std::printf(
        "[ fault walk ] %s: %zu file operations in the clean run; %zu operations failed "
        "on purpose (report included), %d passed; %d runs, %d with problems\n",
        GetParam() ? "RUNERROR.LOG present" : "no RUNERROR.LOG", operations.size(),
        tally.operations.size(), tally.Passed(), tally.runs, tally.failedRuns);
}

INSTANTIATE_TEST_SUITE_P(ErrorLog, FaultWalk, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Present") : std::string("Absent");
                         });

}  // namespace
