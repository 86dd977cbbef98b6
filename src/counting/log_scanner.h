// The sysop log scanner: counts, for every base of the BaseTable, the lines of each node's daily
// logs that record a message posted to it, with a framed progress meter on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace log_scanner {

// Room for a whole log of a busy day, read before it is scanned (log_text.h); the size shows in
// no output, since lines are cut by their ends and the bulletin is the same bytes however it is
// written out. Only the pages a log fills are ever touched.
constexpr size_t kFileTextBufferSize = 1 << 20;
// The kernel copies into a buffer at the start of a cache line much faster than into one a few
// bytes past it: the place is pinned, not left to the linker.
constexpr size_t kFileTextBufferAlignment = 4096;
// Read through by the log scan, and later written through by the bulletin.
alignas(kFileTextBufferAlignment) extern uint8_t FileTextBuffer[kFileTextBufferSize];

extern int16_t LogsDone;
extern int MeterRow;
extern std::string CurrentLogName;

// The days of the last node's scan whose log was read, was not there, or was there but could not
// be opened, in the order scanned.
struct DaysFound {
    std::vector<int> read;
    std::vector<int> absent;
    std::vector<int> unreadable;
};
extern DaysFound LastScanDays;

// The file name of the log of a day: SYSOP.LOG for day 0, else SYSOPn.LOG.
std::string LogFileName(int day);

// Scans the logs FIRSTLOG to LASTLOG of the current node; an invalid range ends the run.
void ScanNodeLogs();

}  // namespace log_scanner
