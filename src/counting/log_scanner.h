// The sysop log scanner: counts, for every base of the BaseTable, the lines of each node's daily
// logs that record a message posted to it, with a framed progress meter on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "counting/log_text.h"

namespace log_scanner {

// The file name of the log of a day: SYSOP.LOG for day 0, else SYSOPn.LOG.
std::string LogFileName(int day);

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

// A line known to hold the post marker first at marker, within the characters examined: sets
// CurrentBaseName and counts it. The name index must be fresh.
void CountPostLine(std::string_view line, size_t marker);

}  // namespace log_scanner
