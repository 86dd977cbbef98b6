#include "support/error_reporter.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "host/cp437.h"
#include "host/text_file.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/date_texts.h"
#include "support/exit_hook.h"

namespace error_reporter {

namespace {

ExitHook keptHook = nullptr;

struct Description {
    int code;
    const char* text;
};

constexpr Description kDescriptions[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid printer operation"},
    {205, "Floating-point overflow"},
    {206, "Floating-point underflow"},
    {207, "Invalid floating-point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not installed"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General protection fault"},
};

// A label, its value and a full stop.
std::string Sentence(std::string_view label, std::string_view value) {
    std::string line(label);
    line += value;
    line += '.';
    return line;
}

void Write(host::TextFile& log, std::string_view line) {
    run_error::CheckOutcome(host::WriteTextLine(log, line));
}

void WriteHeader(host::TextFile& log) {
    Write(log, "Runtime Error Log");
    Write(log, std::string(79, host::kDoubleHorizontal));
    Write(log, "");
    Write(log, "Please notify the author of this software immediately of this problem. Be sure");
    Write(log, "to attach a copy of this error log file with your message. For information on");
    Write(log, "contacting the author, please refer to the documentation.");
    Write(log, "");
    Write(log, std::string("A \"") + host::kFullBlock +
                   "\" character in the below screen image(s) indicates the current position of");
    Write(log, "the cursor at the time(s) of error.");
}

constexpr auto kCursorMark = static_cast<uint8_t>(host::kFullBlock);

std::string CaptureLine(int row) {
    console::Window window = console::CurrentWindow();
    int cursorColumn = window.left + console::CursorColumn() - 1;
    int cursorRow = window.top + console::CursorRow() - 1;
    std::string line;
    for (int column = 1; column <= 80; ++column) {
        uint8_t character = console::ScreenCharAt(row, column);
        if (character == 0) character = ' ';
        if (row == cursorRow && column == cursorColumn) character = kCursorMark;
        if (column == 80 && character == ' ') break;
        line += static_cast<char>(character);
    }
    return line;
}

void Report(const RunError& error) {
    std::string type = ErrorTypeText(error.code);
    std::string description = ErrorDescription(error.code);
    std::string address = HexWord(error.segment) + ":" + HexWord(error.offset);

    colour_writer::NewLine();
    colour_writer::ColourWriteLn("|07[> PostPeak Error! <]");
    colour_writer::ColourWriteLn(
        Sentence("|07[> Runtime error     : |15", colour_writer::IntToText(error.code)));
    colour_writer::ColourWriteLn(Sentence("|07[> Type of error     : |15", type));
    colour_writer::ColourWriteLn(Sentence("|07[> Error description : |15", description));
    colour_writer::ColourWriteLn(Sentence("|07[> Memory address    : |15", address));

    host::TextFile log;
    // Only a log that is not there yet is made anew: one that exists but cannot be continued
    // keeps its earlier entries, and the failure ends the report.
    int opened = host::OpenTextForAppend(log, "RUNERROR.LOG");
    if (opened == 2) {
        run_error::CheckOutcome(host::CreateNewText(log, "RUNERROR.LOG"));
        WriteHeader(log);
    } else {
        run_error::CheckOutcome(opened);
    }
    Write(log, "");
    Write(log, std::string(79, host::kBoxHorizontal));
    Write(log, Sentence("Time of error     : ",
                        date_texts::TimeText() + " on " + date_texts::ShortDateText()));
    Write(log, Sentence("Runtime error     : ", colour_writer::IntToText(error.code)));
    Write(log, Sentence("Type of error     : ", type));
    Write(log, Sentence("Error description : ", description));
    Write(log, Sentence("Memory address    : ", address));
    Write(log, "");
    Write(log, std::string(26, host::kBoxHorizontal) + "[ Start of Screen Capture ]" +
                   std::string(26, host::kBoxHorizontal));
    for (int row = 1; row <= 25; ++row) Write(log, CaptureLine(row));
    Write(log, std::string(27, host::kBoxHorizontal) + "[ End of Screen Capture ]" +
                   std::string(27, host::kBoxHorizontal));
    run_error::CheckOutcome(host::FlushText(log));
    run_error::CheckOutcome(host::CloseText(log));

    colour_writer::NewLine();
    colour_writer::ColourWrite("|14[> Pausing for five seconds... ");
    console::WaitMilliseconds(5000);
    colour_writer::NewLine();
}

}  // namespace

void InstallErrorReporter() {
    // The exit hook's slot: a hook keeps the one it replaces and puts it back when it runs.
    keptHook = exit_hook::installed;
    exit_hook::installed = ErrorReporter;
}

int ErrorReporter(const RunError* error, int exitCode) {
    if (error == nullptr) {
        exit_hook::installed = keptHook;
        return exitCode;
    }
    try {
        Report(*error);
    } catch (const RunError& failure) {
        // A failure of the report itself is not reported; it only ends the process.
        return failure.code & 0xFF;
    }
    exit_hook::installed = keptHook;
    return error->code & 0xFF;
}

std::string ErrorTypeText(int code) {
    if (code <= 98) return "DOS error";
    if (code <= 148) return "I/O error";
    if (code <= 198) return "Critical error";
    return "Fatal error";
}

std::string ErrorDescription(int code) {
    const auto* entry = std::find_if(std::begin(kDescriptions), std::end(kDescriptions),
                                     [code](const Description& d) { return d.code == code; });
    return entry != std::end(kDescriptions) ? entry->text : "Unknown error";
}

std::string HexWord(uint16_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i) {
        text[static_cast<size_t>(i)] = kDigits[value & 15];
        value = static_cast<uint16_t>(value >> 4);
    }
    return text;
}

}  // namespace error_reporter
