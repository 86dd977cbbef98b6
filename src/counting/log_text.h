// A sysop log's text split into lines in the DOS convention, block by block as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/files/text_file.h"

namespace log_text {

// Text split into lines in the DOS convention, carried from one block to the next. Only lines
// that hold the post marker within their first 255 characters are counted, as ScanLogLine counts
// them, by the slot names of the name index's last build.
struct LogText {
    std::string carry;          // the head (up to 255 characters) of a line that runs on
    bool inLine = false;        // carry holds a line not yet ended
    bool skipLineFeed = false;  // the last block ended in CR: an LF next belongs to it
    bool ended = false;         // a byte 26 was met: nothing after it is text
};

// A block is scanned in windows of this many bytes, each in two passes (log_text.cpp): tests put
// line ends and markers about their edges.
constexpr size_t kScanWindow = 4096;

// The block scan takes the widest searches that the processor has (AVX2) unless this is false,
// as tests make it, so that the sixteen-byte searches are held to the same results.
extern bool WideSearches;

void StartLogText(LogText& text);
void FeedLogText(LogText& text, const uint8_t* data, size_t size);
// The end of the text: its last line counts, and every post noted is added to its slots.
void FinishLogText(LogText& text);

// Reads an open log to its end through its buffer; returns 0 or the code of a failed read.
int ScanOpenLog(host::TextFile& log);

}  // namespace log_text
