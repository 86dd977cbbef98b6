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

}  // namespace run_driver
