/*
 * Turns the RunError that ends a run into a notice on the screen and an entry in the log.
 * InstallErrorReporter puts ErrorReporter into the exit hook's slot; RunExitHooks later calls it
 * with the error, and it hands the work to Report. Report writes the notice, builds the entry in
 * memory, appends it and pauses. A failure inside Report comes back to ErrorReporter as an
 * exception, which decides the exit code. ReportFailed and LogWrittenTo tell the outcome
 * afterwards.
 */
#include "support/error_reporter.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string_view>

#include "host/files/files_read.h"
#include "host/files/log_append.h"
#include "host/files/path_on_host.h"
#include "host/os/run_codes.h"
#include "host/screen/cp437.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/date_texts.h"
#include "support/entry_advice.h"
#include "support/exit_hook.h"
#include "support/memory_reserve.h"

namespace error_reporter {

namespace {

// The hook displaced at installation. Put back when ErrorReporter has finished normally, it runs
// next in RunExitHooks; after a failed report the slot stays empty and the chain ends.
ExitHook keptHook = nullptr;
bool reportFailed = false;
std::string logPath;  // where the last entry went, whole; empty until one went

struct Description {
    RunCode code;
    const char* text;
};

// Searched from the top for an equal code, so the order of the rows carries no meaning while the
// codes stay unique.
constexpr Description kDescriptions[] = {
    {kInvalidFunction, "Invalid function number"},
    {kFileNotFound, "File not found"},
    {kPathNotFound, "Path not found"},
    {kTooManyOpenFiles, "Too many open files"},
    {kAccessDenied, "File access denied"},
    {kInvalidHandle, "Invalid file handle"},
    {kInvalidAccessCode, "Invalid file access code"},
    {kInvalidDrive, "Invalid drive number"},
    {kCannotRemoveCurrentDirectory, "Cannot remove current directory"},
    {kRenameAcrossDrives, "Cannot rename across drives"},
    {kNoMoreFiles, "No more files"},
    {kDiskReadError, "Disk read error"},
    {kDiskWriteError, "Disk write error"},
    {kFileNotAssigned, "File not assigned"},
    {kFileNotOpen, "File not open"},
    {kFileNotOpenForInput, "File not open for input"},
    {kFileNotOpenForOutput, "File not open for output"},
    {kInvalidNumericFormat, "Invalid numeric format"},
    {kWriteProtected, "Disk is write-protected"},
    {kUnknownUnit, "Unknown unit"},
    {kDriveNotReady, "Drive not ready"},
    {kUnknownCommand, "Unknown command"},
    {kCrcError, "CRC error in data"},
    {kBadRequestLength, "Bad drive request structure length"},
    {kSeekError, "Disk seek error"},
    {kUnknownMediaType, "Unknown media type"},
    {kSectorNotFound, "Sector not found"},
    {kPrinterOutOfPaper, "Printer out of paper"},
    {kDeviceWriteFault, "Device write fault"},
    {kDeviceReadFault, "Device read fault"},
    {kHardwareFailure, "Hardware failure"},
    {kDivisionByZero, "Division by zero"},
    {kRangeCheck, "Range check error"},
    {kStackOverflow, "Stack overflow error"},
    {kHeapOverflow, "Heap overflow error"},
    {kInvalidPrinterOperation, "Invalid printer operation"},
    {kFloatOverflow, "Floating-point overflow"},
    {kFloatUnderflow, "Floating-point underflow"},
    {kInvalidFloatOperation, "Invalid floating-point operation"},
    {kOverlayManagerMissing, "Overlay manager not installed"},
    {kOverlayReadError, "Overlay file read error"},
    {kObjectNotInstalled, "Object not installed"},
    {kAbstractMethodCall, "Call to abstract method"},
    {kStreamRegistrationError, "Stream registration error"},
    {kCollectionIndexRange, "Collection index out of range"},
    {kCollectionOverflow, "Collection overflow error"},
    {kArithmeticOverflow, "Arithmetic overflow error"},
    {kGeneralProtectionFault, "General protection fault"},
};

// A label, its value and a full stop.
std::string Sentence(std::string_view label, std::string_view value) {
    std::string line(label);
    line += value;
    line += '.';
    return line;
}

// Log lines end in CR LF, for the BBS's own tools.
void Write(std::string& log, std::string_view line) {
    log += line;
    log += "\r\n";
}

std::string Header() {
    std::string log;
    Write(log, "Runtime Error Log");
    Write(log, std::string(79, host::kDoubleHorizontal));
    Write(log, "");
    Write(log, "Please notify the author of this software immediately of this problem. Be sure");
    Write(log, "to attach a copy of this error log file with your message. For information on");
    Write(log, "contacting the author, please refer to the documentation.");
    Write(log, "");
    // The first literal is made a std::string because a literal plus a char would be pointer
    // arithmetic.
    Write(log, std::string("A \"") + host::kFullBlock +
                   "\" character in the below screen image(s) indicates the current position of");
    Write(log, "the cursor at the time(s) of error.");
    return log;
}

constexpr char kLogName[] = "RUNERROR.LOG";

constexpr auto kCursorMark = static_cast<uint8_t>(host::kFullBlock);

// Gives one screen row, counted from 1, as text. The cursor's position is relative to the window,
// so it is converted first: in a window whose top is 3, cursor row 2 is screen row 3 + 2 - 1 = 4.
std::string CaptureLine(int row) {
    console::Window window = console::CurrentWindow();
    int cursorColumn = window.left + console::CursorColumn() - 1;
    int cursorRow = window.top + console::CursorRow() - 1;
    std::string line;
    for (int column = 1; column <= 80; ++column) {
        uint8_t character = console::ScreenCharAt(row, column);
        // A zero cell becomes a blank, so no NUL byte reaches the log.
        if (character == 0) character = ' ';
        // Comes before the test of column 80, so that a cursor standing there on a blank is still
        // shown.
        if (row == cursorRow && column == cursorColumn) character = kCursorMark;
        // A blank last column is dropped, giving 79 characters; blanks further left stay.
        if (column == 80 && character == ' ') break;
        line += static_cast<char>(character);
    }
    return line;
}

void Report(const RunError& error) {
    // Must come before the strings below, since building them can take memory. Other errors leave
    // the reserve as it is.
    if (error.code == kHeapOverflow) memory_reserve::GiveBackForTheReport();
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

    // The whole entry goes to the log in one write, so that runs failing at the same time never
    // mix their entries. A log that exists but cannot be continued keeps its earlier entries, and
    // the failure ends the report.
    std::string log;
    Write(log, "");
    Write(log, std::string(79, host::kBoxHorizontal));
    Write(log, Sentence("Time of error     : ",
                        date_texts::TimeText() + " on " + date_texts::ShortDateText()));
    Write(log, Sentence("Runtime error     : ", colour_writer::IntToText(error.code)));
    Write(log, Sentence("Type of error     : ", type));
    Write(log, Sentence("Error description : ", description));
    Write(log, Sentence("Memory address    : ", address));
    Write(log, "");
    // 26 + 27 + 26 characters make the same 79 as the rule above; the closing line gets there with
    // 27 + 25 + 27.
    Write(log, std::string(26, host::kBoxHorizontal) + "[ Start of Screen Capture ]" +
                   std::string(26, host::kBoxHorizontal));
    for (int row = 1; row <= 25; ++row) Write(log, CaptureLine(row));
    Write(log, std::string(27, host::kBoxHorizontal) + "[ End of Screen Capture ]" +
                   std::string(27, host::kBoxHorizontal));
    if (!entry_advice::Advice().empty()) Write(log, entry_advice::Advice());
    // Throws a RunError when the append fails, which skips both the path below and the pause;
    // logPath is therefore set only after an append that succeeded.
    run_error::CheckOutcome(host::AppendToLog(kLogName, Header(), log));
    // Under cron the working directory is nowhere to be seen, so the log is named whole.
    logPath = host::WholeHostPath(kLogName);

    colour_writer::NewLine();
    colour_writer::ColourWrite("|14[> Pausing for five seconds... ");
    console::WaitMilliseconds(5000);
    colour_writer::NewLine();
}

}  // namespace

// Call it once: a second call would keep ErrorReporter as its own predecessor, and RunExitHooks
// would then call it without end.
void InstallErrorReporter() {
    host::NameErrorLog(kLogName);  // which the bulletin must never replace
    // The exit hook's slot: a hook keeps the one it replaces and puts it back when it runs.
    keptHook = exit_hook::installed;
    exit_hook::installed = ErrorReporter;
}

int ErrorReporter(const RunError* error, int exitCode) {
    if (error == nullptr) {
        exit_hook::installed = keptHook;
        return exitCode;
    }
    // Cleared first, so that a failed report leaves no path behind.
    logPath.clear();
    try {
        Report(*error);
    } catch (const RunError& failure) {
        // A failure of the report itself is not reported; it only ends the process.
        reportFailed = true;
        // Keeps the low byte: 203 stays 203, -1 becomes 255.
        return failure.code & 0xFF;
    } catch (const std::bad_alloc&) {
        reportFailed = true;
        return kHeapOverflow;
    }
    exit_hook::installed = keptHook;
    return error->code & 0xFF;
}

bool ReportFailed() {
    return reportFailed;
}

const std::string& LogWrittenTo() {
    return logPath;
}

// The limits are tested in rising order, so each return covers what the earlier ones let through:
// 148 is an I/O error, 149 a critical one. Negative codes count as DOS errors.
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

// Fills the text from the right, four bits at a time: 421 gives 5, A, 1 and then 0, hence 01A5.
std::string HexWord(uint16_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    // The index must be signed: the loop ends when it falls below 0, which an unsigned one cannot
    // do.
    for (int i = 3; i >= 0; --i) {
        text[static_cast<size_t>(i)] = kDigits[value & 15];
        value = static_cast<uint16_t>(value >> 4);
    }
    return text;
}

}  // namespace error_reporter
