#include "support/run_error.h"

#include <cstring>
#include <iterator>

#include "host/os/run_codes.h"
#include "support/console.h"

namespace run_error {

namespace {

// The source files that raise RunErrors, numbered from 1 in this order. The README carries the
// same list, so that a location from RUNERROR.LOG can be looked up. Append only.
constexpr const char* kSourceFiles[] = {
    "run/main.cpp",
    "run/config.cpp",
    "bbsdata/node_status.cpp",
    "bbsdata/base_table.cpp",
    "counting/log_scanner.cpp",
    "bulletin/ranking.cpp",
    "bulletin/bulletin_writer.cpp",
    "support/console.cpp",
    "support/error_reporter.cpp",
    "run/run_driver.cpp",
};

bool EndsWith(const char* text, const char* suffix) {
    size_t length = std::strlen(text);
    size_t suffixLength = std::strlen(suffix);
    if (suffixLength > length) return false;
    if (std::strcmp(text + length - suffixLength, suffix) != 0) return false;
    return suffixLength == length || text[length - suffixLength - 1] == '/';
}

}  // namespace

uint16_t SourceFileNumber(const char* path) {
    for (size_t i = 0; i < std::size(kSourceFiles); ++i) {
        if (EndsWith(path, kSourceFiles[i])) return static_cast<uint16_t>(i + 1);
    }
    return 0;
}

void RaiseRunError(int code, RaiseSite where) {
    // A file operation that a keyboard break stopped ends the run as the break does anywhere.
    if (code == kKeyboardBreak) console::StopForBreak();
    throw RunError{static_cast<int16_t>(code), SourceFileNumber(where.file_name()),
                   static_cast<uint16_t>(where.line())};
}

}  // namespace run_error
