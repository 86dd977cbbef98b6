// A sysop log's text split into lines in the DOS convention, block by block as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/files/dos_path.h"
#include "host/files/failure_note.h"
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

// The log to open after the one being scanned, once that is read to its end and closed but
// before its last part is scanned: the host reads the first pages of the next while the program
// scans the last of this one, where otherwise the disk would wait for the scan and the scan for
// the disk (a log's reads come back together early, and its scan then ran with the disk idle).
// Logs are still open one at a time. With the log held whole, a cold run of 500 MB of logs went
// from 1.34 to 1.00 times the floor of reading them (bench/run.sh).
struct NextLog {
    host::DosDirectory* directory = nullptr;  // null: no log follows
    std::string path;
    host::TextFile* file = nullptr;  // read through the buffer of the log before it
    bool tried = false;              // its open was tried
    int code = 0;                    // and gave this
    host::FailureNote failure;       // of an open that failed
};

// Opens a log through its directory for reading, and has the host begin to read it.
int OpenLog(host::DosDirectory& directory, host::TextFile& log, const std::string& path,
            uint8_t* buffer, size_t capacity);

// Reads an open log to its end through its buffer, closes it and then, before the last part read
// is scanned, opens the next log (if any); returns 0 or the code of a failed read or close.
int ScanOpenLog(host::TextFile& log, NextLog& next);

}  // namespace log_text
