#include "counting/post_count.h"

#include "counting/name_index.h"
#include "counting/post_line.h"

namespace post_count {

std::string CurrentBaseName;

// A line that holds the post marker, first at marker, within its first 255 characters, cut to
// them.
void CountPostLine(std::string_view line, size_t marker) {
    std::string_view name = post_line::PostName(line, marker);
    CurrentBaseName.assign(name);
    name_index::CountName(name);
}

void ScanLogLine(std::string_view line) {
    size_t marker = post_line::FindMarkerIn(line);
    if (marker == std::string_view::npos) return;
    CountPostLine(line, marker);
}

#ifdef POSTPEAK_TEST_HOOKS
void CountPost() {
    name_index::CountName(CurrentBaseName);
}
#endif

}  // namespace post_count
