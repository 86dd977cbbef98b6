#include "counting/log_scanner.h"

#include <memory>
#include <utility>

#include "bbsdata/node_status.h"
#include "counting/log_text.h"
#include "counting/name_index.h"
#include "counting/progress_meter.h"
#include "host/files/failure_note.h"
#include "host/files/files_read.h"
#include "host/files/path_on_host.h"
#include "host/os/run_codes.h"
#include "host/screen/cp437.h"
#include "run/config.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_end.h"
#include "support/run_error.h"
#include "support/warnings.h"

namespace log_scanner {

alignas(kFileTextBufferAlignment) uint8_t FileTextBuffer[kFileTextBufferSize];
int16_t LogsDone = 0;
int MeterRow = 0;
std::string CurrentLogName;
DaysFound LastScanDays;

std::string LogFileName(int day) {
    return day == 0 ? std::string("SYSOP.LOG") : "SYSOP" + colour_writer::IntToText(day) + ".LOG";
}

namespace {

void DrawMeterFrame() {
    const std::string rule16(16, host::kBoxHorizontal);
    const std::string side(1, host::kBoxVertical);
    colour_writer::WriteAt(16, MeterRow, 12,
                           std::string{host::kBoxTopLeft, host::kBoxHorizontal} + "0%" + rule16 +
                               "50%" + rule16 + "100%" + std::string(6, host::kBoxHorizontal) +
                               host::kBoxTopRight);
    colour_writer::WriteAt(16, MeterRow + 1, 12, side);
    colour_writer::WriteAt(65, MeterRow + 1, 12, side);
    colour_writer::WriteAt(
        16, MeterRow + 2, 12,
        host::kBoxBottomLeft + std::string(48, host::kBoxHorizontal) + host::kBoxBottomRight);
    colour_writer::WriteAt(67, MeterRow + 1, 31,
                           "Node " + colour_writer::IntToText(node_status::NodeNumber) + " Logs");
}

// What a node's scan found of its logs, for the warnings at its end.
struct LogsFound {
    int opened = 0;
    int unreadable = 0;  // there, but the open failed
    host::FailureNote firstUnreadable;
};

// A log that is absent, or whose directory or drive is, is a day without posts; any other
// failure means that the log is there but cannot be read.
bool Absent(int code) {
    return code == kFileNotFound || code == kPathNotFound || code == kInvalidDrive;
}

// DOS ends a path at its first NUL: with one in the log directory no log's name reaches the
// open, which fails, so that the node's logs are all missing.
bool HasNul(const std::string& directory) {
    return directory.find('\0') != std::string::npos;
}

// The directory with each NUL shown as <NUL>.
std::string ShownWithNuls(const std::string& directory) {
    std::string shown;
    size_t start = 0;
    for (size_t nul; (nul = directory.find('\0', start)) != std::string::npos; start = nul + 1) {
        shown += host::Cp437Text(directory.substr(start, nul - start)) + "<NUL>";
    }
    return shown + host::Cp437Text(directory.substr(start));
}

void NoteLogsFound(const LogsFound& found) {
    const RunSettings& s = config::Settings;
    std::string node = "node " + colour_writer::IntToText(node_status::NodeNumber);
    if (HasNul(node_status::LogDirectory)) {
        std::string names = LogFileName(s.FIRSTLOG);
        if (s.LASTLOG != s.FIRSTLOG) names += " to " + LogFileName(s.LASTLOG);
        warnings::Note(node + " has no sysop log " + names + ": its log directory " +
                       ShownWithNuls(node_status::LogDirectory) +
                       " holds a NUL, where DOS ends a path, so no log's name follows it");
        return;
    }
    if (found.unreadable == 1) {
        warnings::Note(node + ": sysop log " + host::FailureText(found.firstUnreadable) +
                       " could not be read; it counts as a day without posts");
    } else if (found.unreadable > 1) {
        warnings::Note(node + ": " + std::to_string(found.unreadable) +
                       " sysop logs could not be read, the first " +
                       host::FailureText(found.firstUnreadable) +
                       "; they count as days without posts");
    } else if (found.opened == 0) {
        const std::string& dir = node_status::LogDirectory;
        std::string names = LogFileName(s.FIRSTLOG);
        if (s.LASTLOG != s.FIRSTLOG) names += " to " + LogFileName(s.LASTLOG);
        std::string text = node + " has no sysop log " + names + " in " + host::PathOnHost(dir);
        if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') {
            // The BBS's own record gives the directory; without a separator the names run on.
            text += "; no \\ ends it, so the logs are looked for as " +
                    host::Cp437Text(dir + LogFileName(s.FIRSTLOG)) + " and so on";
        }
        warnings::Note(text);
    }
}

// "Invalid values!" alone names neither the keywords nor the range they must keep.
void NoteRangeKept() {
    auto told = [](const char* keyword) {
        int line = config::LineThatSet(keyword);
        return std::string(keyword) + " " + config::SettingText(keyword) +
               (line > 0 ? " (line " + std::to_string(line) + ")" : " (the default)");
    };
    warnings::Note(told("FIRSTLOG") + " and " + told("LASTLOG") +
                   " must keep 0 <= FIRSTLOG <= LASTLOG <= 255; no bulletin was written");
}

}  // namespace

void ScanNodeLogs() {
    // Built once per node from the slot names, which do not change while the logs are read.
    name_index::BuildNameIndex();
    const RunSettings& s = config::Settings;
    console::SetTextColour(14);
    console::WriteText("[> Node " + colour_writer::IntToText(node_status::NodeNumber) +
                       " SysOp Log path set to \"" + node_status::LogDirectory + "\".");
    colour_writer::NewLine();
    console::WriteText("[> Scanning sysop logs for posts: ");
    colour_writer::NewLine();
    MeterRow = console::CursorRow();
    DrawMeterFrame();

    if (s.LASTLOG < s.FIRSTLOG || s.FIRSTLOG < 0 || s.LASTLOG > 255) {
        console::ClearWindow();
        console::SetTextColour(28);
        console::WriteText("Invalid values!");
        colour_writer::NewLine();
        NoteRangeKept();
        // Nothing was written, so the batch file that started the run must not see success.
        run_end::StopRun(1, "Invalid values!");
    }

    // The node's logs are named now: the error report writes to none of them.
    for (int day = s.FIRSTLOG; day <= s.LASTLOG; ++day) {
        host::NoteFileNamed(node_status::LogDirectory + LogFileName(day));
    }
    LogsDone = 0;
    LogsFound found;
    LastScanDays = DaysFound{};
    // The logs' directory, resolved for the first log and held until the node's scan ends.
    host::DosDirectory logDirectory;
    const bool nameLost = HasNul(node_status::LogDirectory);
    // Each log after the first is opened by the scan of the one before (log_text.h).
    std::unique_ptr<host::TextFile> log;
    std::unique_ptr<host::TextFile> ahead;
    log_text::NextLog next;
    for (int day = s.FIRSTLOG; day <= s.LASTLOG; ++day) {
        CurrentLogName = LogFileName(day);
        colour_writer::WriteAt(1, MeterRow + 1, 14, "[> ");
        colour_writer::WriteAt(4, MeterRow + 1, 15, CurrentLogName);
        console::UpdateScreen();

        int code = kFileNotFound;
        host::FailureNote failure;
        if (next.tried) {
            std::swap(log, ahead);
            code = next.code;
            failure = next.failure;
        } else {
            log = std::make_unique<host::TextFile>();
            if (!nameLost) {
                code = log_text::OpenLog(logDirectory, *log,
                                         node_status::LogDirectory + CurrentLogName, FileTextBuffer,
                                         kFileTextBufferSize);
                if (code != 0) failure = host::LastFailure();
            }
        }
        next = log_text::NextLog{};
        if (day < s.LASTLOG && !nameLost) {
            next.directory = &logDirectory;
            next.path = node_status::LogDirectory + LogFileName(day + 1);
            ahead = std::make_unique<host::TextFile>();
            next.file = ahead.get();
        }
        if (code == 0) {
            ++found.opened;
            LastScanDays.read.push_back(day);
            run_error::CheckOutcome(log_text::ScanOpenLog(*log, next));
            ++LogsDone;
            colour_writer::WriteAt(18, MeterRow + 1, 11,
                                   progress_meter::ProgressBarText(s.LASTLOG, LogsDone));
        } else {
            // Out of memory is the run's end wherever it comes, not a log that cannot be read.
            if (code == kHeapOverflow) run_error::RaiseRunError(code);
            (Absent(code) ? LastScanDays.absent : LastScanDays.unreadable).push_back(day);
            if (!Absent(code) && found.unreadable++ == 0) {
                found.firstUnreadable = failure;
                found.firstUnreadable.operation.clear();
            }
            ++LogsDone;
            colour_writer::WriteAt(18, MeterRow + 1, 11,
                                   progress_meter::ProgressBarText(s.LASTLOG, LogsDone));
            colour_writer::NewLine();
            colour_writer::NewLine();
        }
    }
    console::SetTextColour(14);
    console::MoveCursor(79, MeterRow + 2);
    colour_writer::NewLine();
    NoteLogsFound(found);
}

}  // namespace log_scanner
