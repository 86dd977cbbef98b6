#include "counting/log_scanner.h"

#include "bbsdata/node_status.h"
#include "counting/log_text.h"
#include "counting/name_index.h"
#include "counting/progress_meter.h"
#include "host/cp437.h"
#include "run/config.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_end.h"
#include "support/run_error.h"

namespace log_scanner {

alignas(kFileTextBufferAlignment) uint8_t FileTextBuffer[kFileTextBufferSize];
int16_t LogsDone = 0;
int MeterRow = 0;
std::string CurrentLogName;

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
        // Nothing was written, so the batch file that started the run must not see success.
        run_end::StopRun(1, "Invalid values!");
    }

    LogsDone = 0;
    // The logs' directory, resolved for the first log and held until the node's scan ends.
    host::DosDirectory logDirectory;
    for (int day = s.FIRSTLOG; day <= s.LASTLOG; ++day) {
        CurrentLogName = LogFileName(day);
        colour_writer::WriteAt(1, MeterRow + 1, 14, "[> ");
        colour_writer::WriteAt(4, MeterRow + 1, 15, CurrentLogName);
        console::UpdateScreen();

        host::TextFile log;
        bool opened = host::OpenTextForReadingIn(logDirectory, log,
                                                 node_status::LogDirectory + CurrentLogName,
                                                 FileTextBuffer, kFileTextBufferSize) == 0;
        if (opened) {
            run_error::CheckOutcome(log_text::ScanOpenLog(log));
            ++LogsDone;
            run_error::CheckOutcome(host::CloseText(log));
            colour_writer::WriteAt(18, MeterRow + 1, 11,
                                   progress_meter::ProgressBarText(s.LASTLOG, LogsDone));
        } else {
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
}

}  // namespace log_scanner
