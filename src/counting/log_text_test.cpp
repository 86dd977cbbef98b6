#include "counting/log_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bbsdata/base_table.h"
#include "counting/log_scanner.h"
#include "counting/name_index.h"
#include "counting/post_count.h"
#include "host/files/text_file.h"
#include "host/os/run_codes.h"
#include "support/fixture.h"
#include "support/slot_names.h"

namespace {

using slot_names::Counts;
using slot_names::CurrentCounts;
using slot_names::ExpectedCounts;

const std::string kName64(64, 'N');

// The slots named, and the name index built from them.
void NameSlots(const std::vector<std::string>& names) {
    slot_names::NameSlots(names);
    name_index::BuildNameIndex();
}

const std::string kUnset = "\x01unset";

// What a scan of a log leaves: the counts, and the base name of the last post line.
struct Outcome {
    Counts counts;
    std::string lastName;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "last name \"" << outcome.lastName << "\", counts";
    for (size_t i = 0; i < outcome.counts.size(); ++i) {
        if (outcome.counts[i] != 0) out << " slot " << i + 1 << ": " << outcome.counts[i];
    }
    return out;
}

void StartScan() {
    slot_names::ResetCounts();
    post_count::CurrentBaseName = kUnset;
}

Outcome ScanOutcome() {
    return Outcome{CurrentCounts(), post_count::CurrentBaseName};
}

// The reference: the log read line by line as a text file, every line handed to ScanLogLine.
// Also collects the base names of the post lines, in order.
Outcome LineByLine(const std::string& path, std::vector<std::string>* names = nullptr) {
    StartScan();
    host::TextFile log;
    EXPECT_EQ(host::OpenTextForReading(log, path, host::FileKinds::RegularOnly), 0);
    bool atEnd = false;
    do {
        std::string line;
        EXPECT_EQ(host::ReadTextLine(log, line, 255, host::LineEnds::Dos), 0);
        std::string before = post_count::CurrentBaseName;
        post_count::CurrentBaseName = kUnset;
        post_count::ScanLogLine(line);
        if (post_count::CurrentBaseName == kUnset) {
            post_count::CurrentBaseName = before;
        } else if (names != nullptr) {
            names->push_back(post_count::CurrentBaseName);
        }
        EXPECT_EQ(host::TextAtEnd(log, atEnd), 0);
    } while (!atEnd);
    EXPECT_EQ(host::CloseText(log), 0);
    return ScanOutcome();
}

// The block scanner fed with the log cut into pieces of the given sizes (the last piece takes
// what is left). Each piece is copied on its own, so nothing past it can be read by mistake.
Outcome InBlocks(const std::string& bytes, const std::vector<size_t>& sizes) {
    StartScan();
    log_text::LogText text;
    log_text::StartLogText(text);
    size_t at = 0;
    for (size_t i = 0; at < bytes.size(); ++i) {
        size_t size = i < sizes.size() ? std::min(sizes[i], bytes.size() - at) : bytes.size() - at;
        std::vector<uint8_t> piece(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        log_text::FeedLogText(text, piece.data(), piece.size());
        at += size;
    }
    log_text::FinishLogText(text);
    return ScanOutcome();
}

std::vector<size_t> Repeated(size_t size, size_t total) {
    return std::vector<size_t>(total / std::max<size_t>(size, 1) + 1, size);
}

// The log scan as the program runs it: a file read through a buffer of the given size, the
// program's own for its size.
Outcome FromOpenLog(const std::string& path, size_t capacity) {
    StartScan();
    std::vector<uint8_t> ownBuffer;
    uint8_t* buffer = log_scanner::FileTextBuffer;
    if (capacity != log_scanner::kFileTextBufferSize) {
        ownBuffer.resize(capacity);
        buffer = ownBuffer.data();
    }
    host::TextFile log;
    EXPECT_EQ(host::OpenTextForReading(log, path, host::FileKinds::RegularOnly, buffer, capacity),
              0);
    log_text::NextLog none;
    EXPECT_EQ(log_text::ScanOpenLog(log, none), 0);
    return ScanOutcome();
}

// Where the first part of a log that the program scans ends: it is read until its buffer is full.
constexpr size_t kFirstPartEnd = log_scanner::kFileTextBufferSize;

// Lines without a post, size bytes in all (none, or two at least), ending in CR LF: put before a
// log, they move its bytes to where a window or a buffer ends.
std::string Padding(size_t size) {
    std::string padding;
    size_t first = size % 64 < 2 ? size % 64 + 64 : size % 64;
    for (size_t line = first; padding.size() < size; line = 64) {
        padding += std::string(line - 2, '.') + "\r\n";
    }
    return padding;
}

// The block scan's searches to hold to the results: the sixteen-byte ones, and the widest too
// where the processor has them.
std::vector<bool> SearchWidths() {
    static const bool widest = log_text::WideSearches;
    return widest ? std::vector<bool>{true, false} : std::vector<bool>{false};
}

class LogTextTest : public ::testing::Test {
  protected:
    ~LogTextTest() override { log_text::WideSearches = SearchWidths().front(); }

    std::string WriteLog(const std::string& bytes, const std::string& name = "SYSOP.LOG") {
        std::string path = dir_ / name;
        fixture::WriteFile(path, bytes);
        return path;
    }

    fixture::TempDir dir_;
};

// The scan of a log closes it and opens the next before it scans the last part it read: the next
// open must not touch the bytes still to be scanned, and must be kept, with its failure, for the
// day it belongs to.
TEST_F(LogTextTest, TheNextLogIsOpenedOnceThisOneIsClosedAndBeforeItsLastPartIsScanned) {
    NameSlots({"General", "Chat"});
    const std::string bytes = fixture::DosLines(
        {fixture::PostLine("General"), "12:01 Logoff", fixture::PostLine("Chat")});
    const std::string path = WriteLog(bytes);
    WriteLog(fixture::DosLines({fixture::PostLine("Chat")}), "SYSOP1.LOG");
    const Outcome expected = LineByLine(path);
    for (const char* nextName : {"SYSOP1.LOG", "SYSOP2.LOG"}) {
        SCOPED_TRACE(nextName);
        StartScan();
        host::DosDirectory directory;
        host::TextFile log;
        host::TextFile nextFile;
        ASSERT_EQ(log_text::OpenLog(directory, log, path, log_scanner::FileTextBuffer,
                                    log_scanner::kFileTextBufferSize),
                  0);
        const host::file_io::Handle logHandle = log.handle;
        log_text::NextLog next;
        next.directory = &directory;
        next.path = dir_ / nextName;
        next.file = &nextFile;
        ASSERT_EQ(log_text::ScanOpenLog(log, next), 0);
        EXPECT_EQ(ScanOutcome(), expected);
        EXPECT_EQ(log.handle, host::file_io::kNoHandle);
        EXPECT_TRUE(next.tried);
        if (std::string(nextName) == "SYSOP1.LOG") {
            EXPECT_EQ(next.code, 0);
            ASSERT_NE(nextFile.handle, host::file_io::kNoHandle);
#ifndef _WIN32
            // The lowest free descriptor: the log's own, given back before the next was opened.
            EXPECT_EQ(nextFile.handle, logHandle);
#endif
            EXPECT_EQ(host::CloseText(nextFile), 0);
        } else {
            EXPECT_EQ(next.code, kFileNotFound);
            EXPECT_EQ(next.failure.dosPath, next.path);
            (void)logHandle;
        }
    }
}

const std::string kLoneLfName = "General\n12:00   Message posted on Chat\n";
const std::string kEdgeName = "Chat" + std::string(40, '.') + "   Message ";
// Names whose CR falls last in, and just past, the 32 bytes after "posted on ".
const std::string kName31(31, 'a');
const std::string kName32(32, 'b');
const std::string kName33(33, 'c');
const std::string kPostedFirstName = "Chat   Message posted on General";

TEST_F(LogTextTest, LogsCountTheSameHoweverTheyAreCut) {
    const std::string pad227(227, '.');
    struct LogCase {
        const char* what;
        std::string bytes;
        std::map<std::string, int> posts;
    };
    const LogCase cases[] = {
        {"CR LF lines",
         fixture::DosLines(
             {fixture::PostLine("General"), "12:01 Logoff", fixture::PostLine("Chat")}),
         {{"General", 1}, {"Chat", 1}}},
        {"empty log", "", {}},
        {"last line without a line end", fixture::PostLine("Chat"), {{"Chat", 1}}},
        {"CR alone ends lines",
         fixture::PostLine("Chat") + "\r" + fixture::PostLine("General") + "\r",
         {{"Chat", 1}, {"General", 1}}},
        {"byte 26 mid-log",
         fixture::DosLines({fixture::PostLine("Chat")}) + "\x1a" +
             fixture::DosLines({fixture::PostLine("Chat")}),
         {{"Chat", 1}}},
        {"byte 26 mid-line", fixture::PostLine("Gen") + "\x1a" + "eral\r\n", {{"Gen", 1}}},
        {"byte 26 after a CR",
         fixture::PostLine("Chat") + "\r\x1a\n" + fixture::PostLine("Chat"),
         {{"Chat", 1}}},
        {"lone LF log reads as one line",
         fixture::PostLine("General") + "\n" + fixture::PostLine("Chat") + "\n",
         {{kLoneLfName, 1}}},
        {"lone LF log, only the first 255 characters",
         std::string(250, 'x') + "\n" + fixture::PostLine("General") + "\n",
         {}},
        {"LF before CR belongs to the line", fixture::PostLine("Chat") + "\n\r", {}},
        // The name ends exactly at the 255th character: the rest of the line is not read, and
        // the next line starts after the line end.
        {"300 characters, name cut at 255",
         pad227 + "   Message posted on General" + std::string(45, 'z') + "\r\n" +
             fixture::PostLine("Chat") + "\r\n",
         {{"General", 1}, {"Chat", 1}}},
        {"300 characters, marker past 255",
         std::string(260, '.') + "   Message posted on General\r\n" + fixture::PostLine("Chat"),
         {{"Chat", 1}}},
        // Only a marker wholly within the first 255 characters makes a post line.
        {"marker ends at the 255th character",
         std::string(190, '.') + "posted on " + kEdgeName + "zzz\r\n",
         {{kEdgeName, 1}}},
        {"marker just past the 255th character",
         std::string(241, '.') + "posted on Chat" + "   Message \r\n",
         {}},
        // A split between CR and LF must not leave the LF as the next line's first character.
        {"CR LF before a 10th-character name",
         fixture::DosLines({fixture::PostLine("Chat"), "12:01 Logoff", "123456789   Message X"}),
         {{"Chat", 1}, {"   Message X", 1}}},
        {"empty name", "12:00   Message posted on \r\n", {{"", 1}}},
        {"names of 31, 32 and 33 characters",
         fixture::DosLines(
             {fixture::PostLine(kName31), fixture::PostLine(kName32), fixture::PostLine(kName33)}),
         {{kName31, 1}, {kName32, 1}, {kName33, 1}}},
        // The first "posted on " of the line names the base, even before the marker. A line
        // after each leaves room for the widest step after the marker.
        {"posted on before the marker",
         fixture::DosLines({"posted on " + kPostedFirstName, std::string(64, '-')}),
         {{kPostedFirstName, 1}}},
        {"eight characters before the marker",
         fixture::DosLines({"12345678   Message posted on Chat", std::string(64, '-')}),
         {{"Chat", 1}}},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.what);
        NameSlots({"General", "General", "Chat", "", "   Message X", "Gen", kLoneLfName, kEdgeName,
                   kName31, kName32, kName33, kPostedFirstName});
        const std::string path = WriteLog(c.bytes);
        const Outcome expected = LineByLine(path);
        EXPECT_EQ(expected.counts, ExpectedCounts(c.posts));
        EXPECT_EQ(FromOpenLog(path, log_scanner::kFileTextBufferSize), expected);
        EXPECT_EQ(FromOpenLog(path, 1), expected);
        // The program's first read and its first part end within the log, at its start, middle
        // and end.
        for (size_t edge : {host::kFirstReadSize, kFirstPartEnd}) {
            for (size_t cut : {size_t{0}, c.bytes.size() / 2, c.bytes.size()}) {
                const std::string padded = WriteLog(Padding(edge - cut) + c.bytes, "SYSOP1.LOG");
                ASSERT_EQ(FromOpenLog(padded, log_scanner::kFileTextBufferSize), expected)
                    << (edge == kFirstPartEnd ? "first part" : "first read") << " ends at " << cut;
            }
        }
        for (bool wide : SearchWidths()) {
            SCOPED_TRACE(wide ? "widest searches" : "sixteen-byte searches");
            log_text::WideSearches = wide;
            EXPECT_EQ(InBlocks(c.bytes, Repeated(1, c.bytes.size())), expected);
            // Every place of a cut into two blocks, and of a window's end in one block: markers,
            // names and line ends straddle it.
            for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
                ASSERT_EQ(InBlocks(c.bytes, {cut}), expected) << "cut at " << cut;
                ASSERT_EQ(InBlocks(Padding(log_text::kScanWindow - cut) + c.bytes, {}), expected)
                    << "window ends at " << cut;
            }
        }
    }
}

// Random logs built from the pieces that matter to the scan.
class LogGenerator {
  public:
    explicit LogGenerator(uint32_t seed) : random_(seed) {}

    std::string Log() {
        size_t pieces = Below(4) == 0 ? 100 + Below(300) : Below(40);
        std::string log;
        for (size_t i = 0; i < pieces; ++i) log += Piece();
        return log;
    }

    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

  private:
    std::string Piece() {
        // Markers come often, so that many lines are post lines.
        static const char* const kTexts[] = {
            "   Message ", "   Message ", "   Message ",    "posted on ", "posted on ",
            "posted on ",  "General",     "General",        "general",    "General ",
            "Chat",        "Sys Ops",     "<Not defined>.", "123456789",  "12:00",
            "  Message ",  "   Messag",   "posted o",       "Message ",   " "};
        static const char* const kLineEnds[] = {"\r", "\n", "\r\n", "\r\n", "\n\r"};
        size_t pick = Below(std::size(kTexts) + 14);
        if (pick < std::size(kTexts)) return kTexts[pick];
        switch (pick - std::size(kTexts)) {
            case 0:
                return kName64;
            case 1:
                return kName64 + "x";
            case 2:  // a long run, to push lines past 255 characters and over block ends
                return std::string(50 + Below(350), Below(2) == 0 ? 'x' : ' ');
            case 3:  // any byte, now and then
                return std::string(1, static_cast<char>(Below(256)));
            case 4:  // the end of the text, rarely
                return Below(8) == 0 ? "\x1a" : "-";
            case 5:
                return std::string(1, static_cast<char>('a' + Below(26)));
            default:
                return kLineEnds[Below(std::size(kLineEnds))];
        }
    }

    std::mt19937 random_;
};

TEST_F(LogTextTest, BlockScanCountsAsTheLineByLineReadingDoes) {
    int posts = 0;
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LogGenerator generate(seed);
        const std::string bytes = generate.Log();
        const std::string path = WriteLog(bytes);

        // Give every base name the log holds a slot of its own (and two to one of them), so
        // that a wrong name anywhere shows in the counts.
        NameSlots({"General", "General", "Chat", "", "   Message General"});
        std::vector<std::string> seen;
        LineByLine(path, &seen);
        std::vector<std::string> names = {"General", "General", "Chat", "", "   Message General"};
        std::set<std::string> named(names.begin(), names.end());
        for (const std::string& name : seen) {
            if (name.size() <= 64 && names.size() < base_table::kBaseSlots &&
                named.insert(name).second) {
                names.push_back(name);
            }
        }
        NameSlots(names);
        const Outcome expected = LineByLine(path);
        posts += static_cast<int>(seen.size());

        for (bool wide : SearchWidths()) {
            SCOPED_TRACE(wide ? "widest searches" : "sixteen-byte searches");
            log_text::WideSearches = wide;
            ASSERT_EQ(InBlocks(bytes, {}), expected) << "one block";
            ASSERT_EQ(InBlocks(bytes, Repeated(1, bytes.size())), expected) << "bytes one by one";
            ASSERT_EQ(InBlocks(bytes, Repeated(4096, bytes.size())), expected) << "blocks of 4096";
            for (int round = 0; round < 3; ++round) {
                std::vector<size_t> sizes;
                for (size_t total = 0; total < bytes.size();) {
                    const size_t kinds[] = {
                        0, 1, 2, 3, 1 + generate.Below(20), 1 + generate.Below(300), 4096};
                    sizes.push_back(kinds[generate.Below(std::size(kinds))]);
                    total += sizes.back();
                }
                ASSERT_EQ(InBlocks(bytes, sizes), expected) << "random blocks, round " << round;
            }
            // A window's end anywhere in the log, from lines before it.
            size_t windowCut = generate.Below(bytes.size() + 1);
            ASSERT_EQ(
                InBlocks(Padding(log_text::kScanWindow - windowCut % log_text::kScanWindow) + bytes,
                         {}),
                expected)
                << "window ends at " << windowCut;
        }
        // The file read through buffers of a byte, a few hundred and the program's own, whose
        // first part now and then ends anywhere in the log.
        for (size_t capacity :
             {size_t{1}, 2 + generate.Below(600), log_scanner::kFileTextBufferSize}) {
            ASSERT_EQ(FromOpenLog(path, capacity), expected) << "file, buffer " << capacity;
        }
        if (seed % 8 == 0) {
            size_t cut = generate.Below(bytes.size() + 1);
            const std::string padded = WriteLog(Padding(kFirstPartEnd - cut) + bytes, "SYSOP1.LOG");
            ASSERT_EQ(FromOpenLog(padded, log_scanner::kFileTextBufferSize), expected)
                << "first part ends at " << cut;
        }
    }
    // The generated logs must hold enough post lines for the comparison to mean something.
    EXPECT_GT(posts, 2500);
}

}  // namespace
