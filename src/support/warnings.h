// Warnings: what a run that succeeds noticed and the sysop should hear of, one line each, shown on
// standard error when the run ends with exit code 0. They change no exit code.
#pragma once

#include <string>
#include <vector>

namespace warnings {

// The most that are kept; the rest are only counted (a binary file named as the configuration
// would otherwise give a warning for every line).
constexpr size_t kMaxKept = 20;

// Adds one, in UTF-8, without the "PostPeak: warning: " in front.
void Note(std::string text);
// The warnings kept, in the order noted, and how many more there were.
const std::vector<std::string>& Noted();
size_t LeftOut();
void Clear();

}  // namespace warnings
