// The post count: a post line's base name, and one more post for every slot that bears it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace post_count {

// The base name of the last post line.
extern std::string CurrentBaseName;

// One line as read (at most 255 characters): a post line sets CurrentBaseName and counts it.
void ScanLogLine(std::string_view line);
#ifdef POSTPEAK_TEST_HOOKS
// Adds one to every slot whose name is CurrentBaseName, as a post line does. The test build's only.
void CountPost();
#endif

// A line known to hold the post marker first at marker, within the characters examined: sets
// CurrentBaseName and counts it.
void CountPostLine(std::string_view line, size_t marker);

}  // namespace post_count
