// The error reporter: shows the RunError that ended the run, appends it with a capture of the
// screen to RUNERROR.LOG in the working directory, pauses five seconds and gives the error's code
// as the exit code. Other ends pass through it untouched.
#pragma once

#include <cstdint>
#include <string>

#include "support/run_error.h"

namespace error_reporter {

void InstallErrorReporter();
int ErrorReporter(const RunError* error, int exitCode);
// Whether the report of the run's RunError failed, whatever the code it failed with: its entry
// in RUNERROR.LOG is then missing (or never began), and standard error must say so.
bool ReportFailed();

std::string ErrorTypeText(int code);
std::string ErrorDescription(int code);  // "Unknown error" for a code the table lacks
std::string HexWord(uint16_t value);     // four digits, 0-9 A-F

}  // namespace error_reporter
