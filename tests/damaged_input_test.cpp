// Whole runs on damaged and hostile files: record files of the wrong size or with length bytes
// that overrun their fields, logs of binary garbage, NUL bytes, a single line of 100 MB or nothing
// but the end-of-file mark, a configuration of 10,000 lines and board names made of colour codes.
// Every run must end by itself, with one of the program's exit codes, within the time limit and
// (outside AddressSanitizer, which needs a huge address space) within 64 MB of address space;
// it must show and write what the input calls for, and change no file but its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"
#include "support/under_asan.h"

namespace {

namespace fs = std::filesystem;
using Counts = std::map<std::string, int>;
using fixture::Board;
using fixture::PostLine;
using sample_bbs::Bbs;

// Far less than the 100 MB log, so a run that held a whole line or file would fail.
constexpr size_t kMemoryLimit = size_t{64} << 20;
const std::string kBulletinRow = "[> Creating output file in \"C:\\POD\\BULLETIN.TXT\".";

size_t MemoryLimit() {
#if defined(POSTPEAK_TEST_UNDER_ASAN)
    return 0;  // the sanitizer reserves terabytes of shadow memory up front
#elif defined(_WIN32)
    return 0;  // no address-space limit for a program started on Windows; bench/ measures memory
#else
    return kMemoryLimit;
#endif
}

// Deterministic bytes, so that a failure can be replayed.
std::string Garbage(size_t size, uint32_t seed, const std::string& excluded = "") {
    std::string bytes;
    uint32_t state = seed | 1u;
    while (bytes.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        char byte = static_cast<char>(state & 0xFF);
        if (excluded.find(byte) == std::string::npos) bytes += byte;
    }
    return bytes;
}

// Every file of the tree: its bytes, or for a big one its size and modification time.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string name = fs::relative(entry.path(), root).generic_string();
        if (entry.file_size() > (size_t{1} << 20)) {
            auto modified = fs::last_write_time(entry.path()).time_since_epoch().count();
            files[name] = std::to_string(entry.file_size()) + "@" + std::to_string(modified);
        } else {
            files[name] = fixture::ReadFile(entry.path().string());
        }
    }
    return files;
}

bool HasRow(const program_run::Outcome& outcome, const std::string& row) {
    for (const std::string& shown : outcome.rows) {
        if (shown == row) return true;
    }
    return false;
}

// Runs the program on the BBS under the time and memory limits, and checks that it ended by
// itself with an exit code of its own and changed no file but the bulletin and RUNERROR.LOG.
program_run::Outcome RunBounded(const Bbs& bbs, bool shortPause = false) {
    std::map<std::string, std::string> before = Snapshot(bbs.root());
    program_run::Outcome outcome = program_run::Run({
        .workingDirectory = bbs.root(),
        .arguments = {"postpeak.cfg"},
        .environment = {{"POSTPEAK_DRIVE_C", bbs.root() + "/c"}},
        .shortPause = shortPause,
        .timeoutSeconds = 60,
        .memoryLimitBytes = MemoryLimit(),
    });
    EXPECT_EQ(outcome.signal, 0) << "ended by a signal (9: killed at the time limit)\n"
                                 << outcome.errors;
    EXPECT_GE(outcome.exitCode, 0);
    std::map<std::string, std::string> after = Snapshot(bbs.root());
    after.erase("c/pod/BULLETIN.TXT");
    after.erase("RUNERROR.LOG");
    EXPECT_EQ(before, after) << "the run changed or left a file it should not have";
    return outcome;
}

// A normal end: exit code 0, the bulletin announced and written with these counts, no error.
void ExpectBulletin(const Bbs& bbs, const program_run::Outcome& outcome, const Counts& counts) {
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output << outcome.errors;
    EXPECT_TRUE(HasRow(outcome, kBulletinRow)) << outcome.output;
    ASSERT_TRUE(fixture::FileExists(bbs.BulletinPath())) << outcome.output;
    EXPECT_EQ(sample_bbs::RankedCounts(fixture::ReadFile(bbs.BulletinPath())), counts);
    EXPECT_FALSE(fixture::FileExists(bbs.root() + "/RUNERROR.LOG"));
}

std::string StatusPath(const Bbs& bbs) {
    return bbs.HostDirectory(1) + "/status.dat";
}

// --- STATUS.DAT ---

// Node 1's record names C:\POD\NODE1\ for both directories; its board directory is the one used.
std::string GoodStatus() {
    return fixture::StatusRecord(Bbs::DosDirectory(1), Bbs::DosDirectory(1), true);
}

// The board directory's length byte says 255, but its field holds 51 characters: the directory
// followed by backslashes, which name the same directory. Reading on past the field would take in
// the data directory's length byte and text, a path that does not exist.
std::string BoardDirectoryLengthPastItsField() {
    std::string record = GoodStatus();
    std::string field = Bbs::DosDirectory(1);
    field.resize(51, '\\');
    record[762] = static_cast<char>(255);
    record.replace(763, 51, field);
    return record;
}

struct StatusCase {
    const char* name;
    std::string (*status)();
    Counts counts;
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedStatusFile : public testing::TestWithParam<StatusCase> {};

TEST_P(DamagedStatusFile, RunsOnTheFirstRecordsFields) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    fixture::WriteFile(StatusPath(bbs), GetParam().status());
    bbs.SetBoards({{"General"}, {"Chat"}});
    bbs.WriteLog(1, 0, {PostLine("General"), PostLine("Chat"), PostLine("General")});
    bbs.WriteConfig({1});

    program_run::Outcome outcome = RunBounded(bbs);
    ExpectBulletin(bbs, outcome, GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedStatusFile,
    testing::Values(
        // A second record naming another directory, then 1 MB of garbage: never read.
        StatusCase{"Oversized",
                   [] {
                       return GoodStatus() +
                              fixture::StatusRecord("C:\\ELSE\\", "C:\\ELSE\\", true) +
                              Garbage(size_t{1} << 20, 7);
                   },
                   {{"General", 2}, {"Chat", 1}}},
        StatusCase{"BoardDirectoryLengthPastItsField",
                   BoardDirectoryLengthPastItsField,
                   {{"General", 2}, {"Chat", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The one fatal case here: a record one byte short is a read error, reported and logged, and no
// bulletin is written.
TEST(DamagedStatusFile, TruncatedRecordIsADiskReadError) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    fixture::WriteFile(StatusPath(bbs), GoodStatus().substr(0, 6252));
    bbs.SetBoards({{"General"}});
    bbs.WriteLog(1, 0, {PostLine("General")});
    bbs.WriteConfig({1});

    program_run::Outcome outcome = RunBounded(bbs, /*shortPause=*/true);
    EXPECT_EQ(outcome.exitCode, 100);
    EXPECT_TRUE(program_run::SameErrors(
        outcome.errors,
        "PostPeak: run-time error 100: Disk read error: reading C:\\POD\\NODE1\\STATUS.DAT "
        "(host " +
            StatusPath(bbs) + ": the file ends 6252 bytes into a 6253-byte record)\n"));
    EXPECT_TRUE(HasRow(outcome, "[> Runtime error     : 100.")) << outcome.output;
    EXPECT_FALSE(fixture::FileExists(bbs.BulletinPath()));
    std::string log = fixture::ReadFile(dir / "RUNERROR.LOG");
    EXPECT_NE(log.find("Runtime error     : 100.\r\n"), std::string::npos);
    EXPECT_NE(log.find("Error description : Disk read error.\r\n"), std::string::npos);
}

// --- MBOARDS.DAT ---

std::string Named(int number) {
    return "Base " + std::to_string(number);
}

struct BoardFileCase {
    const char* name;
    std::string (*file)();
    Counts counts;
};

void PrintTo(const BoardFileCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kLongName = "Long" + std::string(60, 'n');  // 64 characters, the most a name has

class DamagedBoardFile : public testing::TestWithParam<BoardFileCase> {};

// The log posts once to each name that any case's board file holds.
TEST_P(DamagedBoardFile, CountsTheWholeRecordsOfTheTable) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    bbs.AddNode(1);
    fixture::WriteFile(bbs.HostDirectory(1) + "/mboards.dat", GetParam().file());
    bbs.WriteLog(1, 0,
                 {PostLine("General"), PostLine("Chat"), PostLine(Named(1)), PostLine(Named(301)),
                  PostLine(Named(302)), PostLine(kLongName)});
    bbs.WriteConfig({1});

    program_run::Outcome outcome = RunBounded(bbs);
    ExpectBulletin(bbs, outcome, GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DamagedBoardFile,
    testing::Values(BoardFileCase{"Empty", [] { return std::string(); }, {}},
                    BoardFileCase{"OneByteShortOfARecord",
                                  [] { return fixture::BoardRecord({"General"}).substr(0, 504); },
                                  {}},
                    // 1,000 bytes: one record, and 495 bytes that look like a second one cut short.
                    BoardFileCase{"OneRecordAndAPart",
                                  [] {
                                      return fixture::BoardRecord({"General"}) +
                                             fixture::BoardRecord({"Chat"}).substr(0, 495);
                                  },
                                  {{"General", 1}}},
                    BoardFileCase{"TwoRecordsAndAByte",
                                  [] {
                                      return fixture::BoardFile({{"General"}, {"Chat"}}) + "\x02";
                                  },
                                  {{"General", 1}, {"Chat", 1}}},
                    // Record 302 and a partial record after it lie beyond the 301 slots.
                    BoardFileCase{"LongerThanTheTable",
                                  [] {
                                      std::vector<Board> boards;
                                      for (int i = 1; i <= 302; ++i) boards.push_back({Named(i)});
                                      return fixture::BoardFile(boards) + Garbage(17, 3);
                                  },
                                  {{Named(1), 1}, {Named(301), 1}}},
                    // Garbage records around a real one; whatever they select, no post names them.
                    BoardFileCase{"GarbageRecords",
                                  [] {
                                      return Garbage(20 * 505, 11) +
                                             fixture::BoardRecord({"Chat"}) + Garbage(333, 12);
                                  },
                                  {{"Chat", 1}}},
                    // The name's length byte says 255 where the field holds 64; reading on would
                    // take in the area kind and the bytes after it.
                    BoardFileCase{"NameLengthPastItsField",
                                  [] {
                                      std::string record = fixture::BoardRecord({kLongName});
                                      record[0] = static_cast<char>(255);
                                      std::fill(record.begin() + 66, record.end(), 'X');
                                      record[199] = '@';
                                      record[201] = 0;
                                      return record;
                                  },
                                  {{kLongName, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Sysop logs ---

// The bytes of one post line, ended with CR LF.
std::string Post(const std::string& base) {
    return PostLine(base) + "\r\n";
}

struct LogCase {
    const char* name;
    std::string (*log)();
    Counts counts;  // for SYSOP.LOG; SYSOP1.LOG adds one post to Chat in every case
};

void PrintTo(const LogCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedLog : public testing::TestWithParam<LogCase> {};

TEST_P(DamagedLog, CountsOnlyWholePostLines) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.SetBoards({{"General"}, {"Chat"}});
    fixture::WriteFile(bbs.HostDirectory(1) + "/sysop.log", GetParam().log());
    bbs.WriteLog(1, 1, {PostLine("Chat")});
    bbs.WriteConfig({1});

    Counts counts = GetParam().counts;
    counts["Chat"] += 1;
    program_run::Outcome outcome = RunBounded(bbs);
    ExpectBulletin(bbs, outcome, counts);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedLog,
    testing::Values(LogCase{"OnlyTheEndOfFileMark", [] { return std::string("\x1a"); }, {}},
                    LogCase{"EndOfFileMarkBeforeThePosts",
                            [] { return "\x1a" + Post("General") + Post("General"); },
                            {}},
                    // NUL bytes around post lines: a NUL before the marker is just text, one in the
                    // name makes another name.
                    LogCase{"NulBytes",
                            [] {
                                std::string nul(1, '\0');
                                return std::string(1000, '\0') + "\r\n" + nul + Post("General") +
                                       Post("General" + nul) + nul + nul + "\r" + Post("General") +
                                       std::string(300, '\0');
                            },
                            {{"General", 2}}},
                    // 256 KB of random bytes (no byte 26), post lines among them, each after a CR.
                    LogCase{"BinaryGarbage",
                            [] {
                                std::string log;
                                for (uint32_t i = 0; i < 4; ++i) {
                                    log += Garbage(size_t{64} << 10, 100 + i, "\x1a") + "\r" +
                                           Post("General");
                                }
                                return log + Garbage(4096, 99, "\x1a");
                            },
                            {{"General", 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A log that is one line of 100 MB, a post marker deep inside it, and then a real post line. The
// line's head is all that is examined: its base name runs on for 255 characters and matches
// nothing, the marker deep inside is never seen, and the line after it counts.
TEST(DamagedLog, HundredMegabyteLineIsReadInPassing) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.SetBoards({{"General"}, {"Chat"}});
    {
        std::ofstream log(bbs.HostDirectory(1) + "/sysop.log", std::ios::binary);
        std::string chunk(size_t{1} << 20, 'x');
        log << PostLine("General");
        for (int i = 0; i < 100; ++i) {
            if (i == 50) log << PostLine("General");
            log.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        log << "\r\n" << Post("Chat");
        ASSERT_TRUE(log.good());
    }
    bbs.WriteConfig({1});

    program_run::Outcome outcome = RunBounded(bbs);
    ExpectBulletin(bbs, outcome, {{"Chat", 1}});
}

// --- Configuration ---

// 10,000 lines of every kind: comments, blanks, unknown words, lines far over the line limit,
// binary garbage, and keywords set again and again; the last of each kind wins.
TEST(DamagedConfiguration, TenThousandLinesApplyInOrder) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    bbs.AddNode(1);
    bbs.SetBoards({{"General"}, {"Chat"}, {"Local", 1}});
    bbs.WriteLog(1, 0,
                 {PostLine("General"), PostLine("General"), PostLine("Chat"), PostLine("Local"),
                  PostLine("Local"), PostLine("Local")});
    bbs.WriteLog(1, 3, {PostLine("Chat"), PostLine("Chat"), PostLine("Chat")});

    std::string config =
        "NODE1BBSDIR C:\\POD\\NODE1\\\nUSEECHO\nOUTPUTFILE C:\\POD\\BULLETIN.TXT\n";
    size_t lines = 3;
    for (int i = 0; lines < 9998; ++i) {
        switch (i % 8) {
            case 0:
                config += "; NUMBASES 99 USELOCAL\n";
                break;
            case 1:
                config += "\n   \n";
                ++lines;
                break;
            case 2:
                config += "NUMBASES " + std::to_string(i) + "\n";
                break;
            case 3:
                config += "LASTLOG " + std::to_string(i % 200) + "\n";
                break;
            case 4:
                // Cut at 128 characters: the keyword past the cut is not seen.
                config += "TITLESTR " + std::string(200, 'T') + " USELOCAL\n";
                break;
            case 5:
                config += Garbage(100, static_cast<uint32_t>(i), "\r\n\x1a") + "\n";
                break;
            case 6:
                config += "HELLO SYSOP\r\n";
                break;
            default:
                config += "FIRSTLOG 250\r";
                break;
        }
        ++lines;
    }
    config += "FIRSTLOG 0\nLASTLOG 2\nNUMBASES 1\n";
    fixture::WriteFile(dir / "postpeak.cfg", config);

    program_run::Outcome outcome = RunBounded(bbs);
    // Local stays off and day 3 is out of range: only General's two posts and Chat's one count,
    // and NUMBASES 1 lists General alone.
    ExpectBulletin(bbs, outcome, {{"General", 2}});
    EXPECT_TRUE(HasRow(outcome, "[> Listing includes 1 maximum message bases.")) << outcome.output;
}

// --- Names of colour codes ---

// Board names made of byte 3: 64 of them, which strip to nothing; codes whose colour character is
// itself a byte 3; and a name ending in a lone byte 3. Posts are counted under the stripped
// names, and a post that names a board with its codes counts for none.
TEST(DamagedNames, NamesOfColourCodesCountUnderWhatIsLeft) {
    fixture::TempDir dir;
    Bbs bbs(dir.path());
    bbs.AddNode(1);
    const std::string allCodes(64, '\x03');
    const std::string codeOfCode = "\x03\x03X\x03\x03\x03Y";  // strips to X
    const std::string trailing = "Tail\x03";
    bbs.SetBoards({{allCodes},
                   {codeOfCode},
                   {trailing},
                   {"\x03"
                    "4Gen\x03"
                    "1eral"}});
    bbs.WriteLog(1, 0,
                 {PostLine(""), PostLine(""), PostLine("X"), PostLine("Tail"), PostLine("Tail"),
                  PostLine("Tail"), PostLine("General"),
                  PostLine("\x03"
                           "4Gen\x03"
                           "1eral"),
                  PostLine(allCodes), PostLine(std::string(255, '\x03'))});
    bbs.WriteConfig({1});

    program_run::Outcome outcome = RunBounded(bbs);
    ExpectBulletin(bbs, outcome,
                   {{allCodes, 2},
                    {codeOfCode, 1},
                    {trailing, 3},
                    {"\x03"
                     "4Gen\x03"
                     "1eral",
                     1}});
}

}  // namespace
