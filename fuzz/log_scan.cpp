// The sysop log scan over one log, in ways that must count alike: the reference reads it line by
// line (DOS lines of at most 255 characters, each handed to ScanLogLine); the block scanner is
// fed the same bytes in blocks of random sizes, and in one block after lines that put the end of
// its first window anywhere in the log, with each of its searches; and ScanOpenLog reads the file,
// after lines that put the end of the first part the program scans anywhere in it, through its
// buffer. Every base name the log posts to gets a slot, one of them twice, so that each post shows
// in the counts.
//
// Input: bytes 0 to 3 seed the block sizes, the reference's buffer size and where the window and
// the buffer end; the rest is the log.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/base_table.h"
#include "counting/log_scanner.h"
#include "counting/log_text.h"
#include "counting/name_index.h"
#include "counting/post_count.h"
#include "host/files/text_file.h"
#include "support.h"

namespace {

constexpr const char* kTarget = "log_scan";
constexpr std::string_view kPostMarker = "   Message ";
const std::string kUnset = "\x01(no post line)";

struct Random {
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Mostly tiny blocks, which cut lines, markers and CR LF pairs anywhere; some longer than a
    // window of the scan.
    size_t BlockSize() {
        uint32_t kind = Next() % 10;
        if (kind < 5) return 1 + Next() % 8;
        if (kind < 8) return 1 + Next() % 300;
        return 1 + Next() % (2 * log_text::kScanWindow);
    }
};

std::string LogPath(const char* name = "SYSOP.LOG") {
    return fuzz_support::ScratchDirectory() + name;
}

// Where the first part of a log that the program scans ends: it is read until its buffer is full.
constexpr size_t kFirstPartEnd = log_scanner::kFileTextBufferSize;

// Lines without a post, size bytes in all (none, or two at least), ending in CR LF, for before
// the log: its bytes then lie where a window or a buffer ends.
std::string Padding(size_t size) {
    std::string padding;
    size_t first = size % 64 < 2 ? size % 64 + 64 : size % 64;
    for (size_t line = first; padding.size() < size; line = 64) {
        padding += std::string(line - 2, '.') + "\r\n";
    }
    return padding;
}

void FeedInBlocks(std::string_view log, Random& random) {
    log_text::LogText text;
    log_text::StartLogText(text);
    const auto* bytes = reinterpret_cast<const uint8_t*>(log.data());
    for (size_t at = 0; at < log.size() && !text.ended;) {
        size_t block = std::min(random.BlockSize(), log.size() - at);
        log_text::FeedLogText(text, bytes + at, block);
        at += block;
    }
    log_text::FinishLogText(text);
}

void FeedInOneBlock(const std::string& log) {
    log_text::LogText text;
    log_text::StartLogText(text);
    log_text::FeedLogText(text, reinterpret_cast<const uint8_t*>(log.data()), log.size());
    log_text::FinishLogText(text);
}

// The program's line loop: a line, then the end test; lineFn gets each line.
template <typename LineFn>
void ReadLines(size_t capacity, LineFn lineFn) {
    std::vector<uint8_t> buffer(capacity);
    host::TextFile log;
    FUZZ_CHECK(host::OpenTextForReading(log, LogPath(), host::FileKinds::RegularOnly, buffer.data(),
                                        capacity) == 0,
               kTarget, "cannot open the log");
    std::string line;
    bool atEnd = false;
    do {
        FUZZ_CHECK(host::ReadTextLine(log, line, 255, host::LineEnds::Dos) == 0, kTarget,
                   "line read failed");
        lineFn(line);
        FUZZ_CHECK(host::TextAtEnd(log, atEnd) == 0, kTarget, "end test failed");
    } while (!atEnd);
    FUZZ_CHECK(host::CloseText(log) == 0, kTarget, "close failed");
}

struct Counts {
    std::vector<int32_t> perSlot;
    std::string lastBaseName;
};

Counts TakeCounts() {
    Counts counts;
    for (int i = 1; i <= base_table::kBaseSlots; ++i)
        counts.perSlot.push_back(base_table::Slot(i).postCount);
    counts.lastBaseName = post_count::CurrentBaseName;
    for (int i = 1; i <= base_table::kBaseSlots; ++i) base_table::Slot(i).postCount = 0;
    post_count::CurrentBaseName = kUnset;
    return counts;
}

void Compare(const Counts& reference, const Counts& other, const char* how) {
    for (int i = 0; i < base_table::kBaseSlots; ++i) {
        FUZZ_CHECK(reference.perSlot[i] == other.perSlot[i], kTarget,
                   std::string(how) + ": slot " + std::to_string(i + 1) + " \"" +
                       base_table::Slot(i + 1).name + "\" counts " +
                       std::to_string(other.perSlot[i]) + ", line by line " +
                       std::to_string(reference.perSlot[i]));
    }
    FUZZ_CHECK(reference.lastBaseName == other.lastBaseName, kTarget,
               std::string(how) + ": last base name \"" + other.lastBaseName +
                   "\", line by line \"" + reference.lastBaseName + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    Random random{(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                   uint32_t(data[3]) << 24) |
                  1u};
    std::string_view log = fuzz_support::AsText(data + 4, size - 4);
    fuzz_support::WriteScratchFile("SYSOP.LOG", log);
    size_t referenceBuffer = 1 + random.Next() % 300;

    // Slots named after the bases the log posts to; the first name twice, and the empty name and
    // the unfilled slots' name as well, since posts can name those.
    std::set<std::string> names;
    ReadLines(referenceBuffer, [&](const std::string& line) {
        if (line.find(kPostMarker) == std::string::npos) return;
        post_count::ScanLogLine(line);
        if (names.size() < base_table::kBaseSlots - 3) names.insert(post_count::CurrentBaseName);
    });
    int slot = 1;
    base_table::Slot(slot++).name = "";
    for (const std::string& name : names) base_table::Slot(slot++).name = name;
    base_table::Slot(slot++).name = names.empty() ? "General" : *names.begin();
    while (slot <= base_table::kBaseSlots)
        base_table::Slot(slot++).name = base_table::kNotDefinedName;
    name_index::BuildNameIndex();
    TakeCounts();

    ReadLines(referenceBuffer, [](const std::string& line) { post_count::ScanLogLine(line); });
    Counts reference = TakeCounts();

    const std::string windowPadded =
        Padding(log_text::kScanWindow - random.Next() % (log.size() + 1)) + std::string(log);
    static const bool widest = log_text::WideSearches;
    for (bool wide : {widest, false}) {
        log_text::WideSearches = wide;
        const char* how = wide ? "in blocks, widest searches" : "in blocks";
        FeedInBlocks(log, random);
        Compare(reference, TakeCounts(), how);
        FeedInOneBlock(windowPadded);
        Compare(reference, TakeCounts(),
                wide ? "one block after lines, widest searches" : "one block after lines");
    }
    log_text::WideSearches = widest;

    fuzz_support::WriteScratchFile(
        "SYSOP1.LOG", Padding(kFirstPartEnd - random.Next() % (log.size() + 1)) + std::string(log));
    host::TextFile file;
    FUZZ_CHECK(host::OpenTextForReading(file, LogPath("SYSOP1.LOG"), host::FileKinds::RegularOnly,
                                        log_scanner::FileTextBuffer,
                                        log_scanner::kFileTextBufferSize) == 0,
               kTarget, "cannot open the log");
    log_text::NextLog none;
    FUZZ_CHECK(log_text::ScanOpenLog(file, none) == 0, kTarget, "ScanOpenLog failed");
    Compare(reference, TakeCounts(), "ScanOpenLog");
    return 0;
}
