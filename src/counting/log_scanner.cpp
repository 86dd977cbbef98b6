#include "counting/log_scanner.h"

#include <cstring>

#include "bbsdata/base_table.h"
#include "bbsdata/node_status.h"
#include "counting/progress_meter.h"
#include "run/config.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_end.h"
#include "support/run_error.h"

std::string LogFileName(int day) {
    return day == 0 ? std::string("SYSOP.LOG") : "SYSOP" + IntToText(day) + ".LOG";
}

namespace log_scanner {

uint8_t FileTextBuffer[kFileTextBufferSize];
int16_t LogsDone = 0;
int MeterRow = 0;
std::string CurrentLogName;
std::string CurrentBaseName;

namespace {

constexpr size_t kMaxLogLine = 255;
constexpr std::string_view kPostMarker = "   Message ";
constexpr std::string_view kBaseMarker = "posted on ";

const uint8_t* Find(const uint8_t* from, const uint8_t* to, uint8_t byte) {
    return static_cast<const uint8_t*>(std::memchr(from, byte, static_cast<size_t>(to - from)));
}

const uint8_t* FindLast(const uint8_t* from, const uint8_t* to, uint8_t byte) {
    return static_cast<const uint8_t*>(memrchr(from, byte, static_cast<size_t>(to - from)));
}

const uint8_t* FindMarker(const uint8_t* from, const uint8_t* to) {
    return static_cast<const uint8_t*>(
        memmem(from, static_cast<size_t>(to - from), kPostMarker.data(), kPostMarker.size()));
}

std::string_view View(const uint8_t* from, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(from), size);
}

// Past a line's CR: an LF right after it belongs to the line end.
const uint8_t* PastLineEnd(LogText& text, const uint8_t* cr, const uint8_t* end) {
    const uint8_t* p = cr + 1;
    if (p == end) {
        text.skipLineFeed = true;
    } else if (*p == '\n') {
        ++p;
    }
    return p;
}

void CarryFrom(LogText& text, const uint8_t* from, const uint8_t* to) {
    size_t room = kMaxLogLine - text.carry.size();
    size_t size = static_cast<size_t>(to - from);
    text.carry.append(reinterpret_cast<const char*>(from), size < room ? size : room);
}

void EndCarriedLine(LogText& text) {
    ScanLogLine(text.carry);
    text.carry.clear();
    text.inLine = false;
}

}  // namespace

void ScanLogLine(std::string_view line) {
    if (line.find(kPostMarker) == std::string_view::npos) return;
    size_t posted = line.find(kBaseMarker);
    size_t start = posted == std::string_view::npos ? 9 : posted + kBaseMarker.size();
    if (start < line.size()) {
        CurrentBaseName.assign(line.substr(start));
    } else {
        CurrentBaseName.clear();
    }
    CountPost();
}

void CountPost() {
    for (int i = 1; i <= kBaseSlots; ++i) {
        BaseSlot& slot = base_table::Slot(i);
        if (slot.name == CurrentBaseName) {
            slot.postCount = static_cast<int32_t>(static_cast<uint32_t>(slot.postCount) + 1u);
        }
    }
}

void StartLogText(LogText& text) {
    text.carry.clear();
    text.carry.reserve(kMaxLogLine);
    text.inLine = false;
    text.skipLineFeed = false;
    text.ended = false;
}

void FeedLogText(LogText& text, const uint8_t* data, size_t size) {
    if (text.ended || size == 0) return;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    if (const uint8_t* mark = Find(p, end, 26)) {
        end = mark;
        text.ended = true;
    }
    if (text.skipLineFeed && p < end) {
        text.skipLineFeed = false;
        if (*p == '\n') ++p;
    }
    if (text.inLine) {
        const uint8_t* cr = Find(p, end, '\r');
        CarryFrom(text, p, cr ? cr : end);
        if (cr == nullptr) return;
        EndCarriedLine(text);
        p = PastLineEnd(text, cr, end);
    }
    // p is at the start of a line. Lines without the marker cost nothing beyond the search.
    while (p < end) {
        const uint8_t* hit = FindMarker(p, end);
        const uint8_t* lineStart;
        if (hit == nullptr) {
            const uint8_t* cr = FindLast(p, end, '\r');
            lineStart = cr ? PastLineEnd(text, cr, end) : p;
            if (lineStart < end) {
                CarryFrom(text, lineStart, end);
                text.inLine = true;
            }
            return;
        }
        const uint8_t* cr = FindLast(p, hit, '\r');
        lineStart = cr ? cr + 1 : p;
        if (cr && *lineStart == '\n') ++lineStart;
        const uint8_t* lineEnd = Find(hit, end, '\r');
        if (lineEnd == nullptr) {
            CarryFrom(text, lineStart, end);
            text.inLine = true;
            return;
        }
        size_t length = static_cast<size_t>(lineEnd - lineStart);
        ScanLogLine(View(lineStart, length < kMaxLogLine ? length : kMaxLogLine));
        p = PastLineEnd(text, lineEnd, end);
    }
}

void FinishLogText(LogText& text) {
    if (text.inLine) EndCarriedLine(text);
}

int ScanOpenLog(host::TextFile& log) {
    static LogText text;
    StartLogText(text);
    for (;;) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (int code = host::ReadTextBlock(log, data, size)) return code;
        if (size == 0) break;
        FeedLogText(text, data, size);
        if (text.ended) break;
    }
    FinishLogText(text);
    return 0;
}

namespace {

void WriteAt(int column, int row, int colour, const std::string& text) {
    console::MoveCursor(column, row);
    console::SetTextColour(colour);
    console::WriteText(text);
}

std::string Repeat(uint8_t character, size_t count) {
    return std::string(count, static_cast<char>(character));
}

void DrawMeterFrame() {
    const std::string rule16 = Repeat(196, 16);
    WriteAt(16, MeterRow, 12,
            "\xDA" + Repeat(196, 1) + "0%" + rule16 + "50%" + rule16 + "100%" + Repeat(196, 6) +
                "\xBF");
    WriteAt(16, MeterRow + 1, 12, "\xB3");
    WriteAt(65, MeterRow + 1, 12, "\xB3");
    WriteAt(16, MeterRow + 2, 12, "\xC0" + Repeat(196, 48) + "\xD9");
    WriteAt(67, MeterRow + 1, 31, "Node " + IntToText(node_status::NodeNumber) + " Logs");
}

}  // namespace

void ScanNodeLogs() {
    const RunSettings& s = config::Settings;
    console::SetTextColour(14);
    console::WriteText("[> Node " + IntToText(node_status::NodeNumber) +
                       " SysOp Log path set to \"" + node_status::LogDirectory + "\".");
    NewLine();
    console::WriteText("[> Scanning sysop logs for posts: ");
    NewLine();
    MeterRow = console::CursorRow();
    DrawMeterFrame();

    if (s.LASTLOG < s.FIRSTLOG || s.FIRSTLOG < 0 || s.LASTLOG > 255) {
        console::ClearWindow();
        console::SetTextColour(28);
        console::WriteText("Invalid values!");
        NewLine();
        // Nothing was written, so the batch file that started the run must not see success.
        StopRun(1, "Invalid values!");
    }

    LogsDone = 0;
    for (int day = s.FIRSTLOG; day <= s.LASTLOG; ++day) {
        CurrentLogName = LogFileName(day);
        WriteAt(1, MeterRow + 1, 14, "[> ");
        WriteAt(4, MeterRow + 1, 15, CurrentLogName);
        console::UpdateScreen();

        host::TextFile log;
        bool opened = host::OpenTextForReading(log, node_status::LogDirectory + CurrentLogName,
                                               host::FileKinds::RegularOnly, FileTextBuffer,
                                               kFileTextBufferSize) == 0;
        if (opened) {
            CheckOutcome(ScanOpenLog(log));
            ++LogsDone;
            CheckOutcome(host::CloseText(log));
            WriteAt(18, MeterRow + 1, 11, ProgressBarText(s.LASTLOG, LogsDone));
        } else {
            ++LogsDone;
            WriteAt(18, MeterRow + 1, 11, ProgressBarText(s.LASTLOG, LogsDone));
            NewLine();
            NewLine();
        }
    }
    console::SetTextColour(14);
    console::MoveCursor(79, MeterRow + 2);
    NewLine();
}

}  // namespace log_scanner
