// What makes a sysop log line a post line, and the base name it names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "counting/byte_search.h"

namespace post_line {

// Of a longer line only the first 255 characters are examined.
constexpr size_t kMaxLogLine = 255;
constexpr std::string_view kPostMarker = "   Message ";
constexpr std::string_view kBaseMarker = "posted on ";

inline  // "   Message " in two loads that overlap at the 'M'.
    bool
    MarkerAt(const uint8_t* p) {
    static_assert(kPostMarker.size() == 11);
    return byte_search::Load32(p) == byte_search::Load32(kPostMarker.data()) &&
           byte_search::Load64(p + 3) == byte_search::Load64(kPostMarker.data() + 3);
}

inline bool BaseMarkerAt(const char* p) {
    static_assert(kBaseMarker.size() == 10);
    return byte_search::Load64(p) == byte_search::Load64(kBaseMarker.data()) &&
           byte_search::Load32(p + 6) == byte_search::Load32(kBaseMarker.data() + 6);
}

// The position of the first "   Message " in a line, or npos.
size_t FindMarkerIn(std::string_view line);
// The base name of a line (as examined) whose first post marker starts at marker.
std::string_view PostName(std::string_view line, size_t marker);

}  // namespace post_line
