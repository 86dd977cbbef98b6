// The sysop log scanner: counts, for every base of the BaseTable, the lines of each node's daily
// logs that record a message posted to it, with a framed progress meter on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/text_file.h"

// The file name of the log of a day: SYSOP.LOG for day 0, else SYSOPn.LOG.
std::string LogFileName(int day);

namespace log_scanner {

constexpr size_t kFileTextBufferSize = 4096;
// Read through by the log scan, and later written through by the bulletin.
extern uint8_t FileTextBuffer[kFileTextBufferSize];

extern int16_t LogsDone;
extern int MeterRow;
extern std::string CurrentLogName;
extern std::string CurrentBaseName;

// Scans the logs FIRSTLOG to LASTLOG of the current node; an invalid range ends the run.
void ScanNodeLogs();

// One line as read (at most 255 characters): a post line sets CurrentBaseName and counts it.
void ScanLogLine(std::string_view line);
// Adds one to every slot whose name is CurrentBaseName.
void CountPost();

// Text split into lines in the DOS convention, carried from one block to the next. Only lines
// that hold the post marker within their first 255 characters are counted, as ScanLogLine counts
// them. The slot names are read at a text's first block: rename slots before feeding a text.
struct LogText {
    std::string carry;          // the head (up to 255 characters) of a line that runs on
    bool inLine = false;        // carry holds a line not yet ended
    bool skipLineFeed = false;  // the last block ended in CR: an LF next belongs to it
    bool ended = false;         // a byte 26 was met: nothing after it is text
    bool namesChecked = false;  // the slot names were read for this text, at its first block
};

void StartLogText(LogText& text);
void FeedLogText(LogText& text, const uint8_t* data, size_t size);
void FinishLogText(LogText& text);

// Reads an open log to its end through its buffer; returns 0 or the code of a failed read.
int ScanOpenLog(host::TextFile& log);

}  // namespace log_scanner
