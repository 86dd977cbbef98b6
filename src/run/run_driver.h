// The run driver: the one fixed order of the run.
#pragma once

#include <string>
#include <string_view>

namespace run_driver {

// The first word of the command tail (words are split at characters of code 32 or less).
std::string FirstCommandWord(std::string_view tail);

// Runs the whole job for the command tail. Returns at the normal end; the other ends leave by a
// RunError or a RunStop.
void RunProgram(std::string_view commandTail);

// The check of a configuration: the run's steps up to the ranking, in the run's order, reading all
// that a run reads and writing nothing, with each node's findings kept for the report
// (check_report.h). Returns at the end of the ranking; the other ends leave as a run's do.
void CheckProgram(const std::string& configName);

}  // namespace run_driver
