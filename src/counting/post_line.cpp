#include "counting/post_line.h"

namespace post_line {

namespace {

// The first "posted on " in [from, to), or null; the 'p' and the 'd' sixteen places at a time.
const char* FindBaseMarker(const char* from, const char* to) {
    constexpr ptrdiff_t n = kBaseMarker.size();
    const char* p = from;
#if defined(__SSE2__)
    const __m128i letterP = _mm_set1_epi8('p');
    const __m128i letterD = _mm_set1_epi8('d');
    for (; to - p >= 15 + n; p += 16) {
        const auto* q = reinterpret_cast<const uint8_t*>(p);
        unsigned candidates =
            byte_search::Matches(q, letterP) & byte_search::Matches(q + 5, letterD);
        while (candidates != 0) {
            const char* candidate = p + __builtin_ctz(candidates);
            if (BaseMarkerAt(candidate)) return candidate;
            candidates &= candidates - 1;
        }
    }
#endif
    for (; to - p >= n; ++p) {
        if (*p == 'p' && BaseMarkerAt(p)) return p;
    }
    return nullptr;
}

}  // namespace

// The position of the first "   Message " in a line, or npos. By its 'M', which few characters
// of a log are, where a search by its first character would stop at every space.
size_t FindMarkerIn(std::string_view line) {
    constexpr size_t n = kPostMarker.size();
    if (line.size() < n) return std::string_view::npos;
    const auto* begin = reinterpret_cast<const uint8_t*>(line.data());
    const uint8_t* last = begin + line.size() - n;  // the last place a marker can start
    for (const uint8_t* p = begin + 3; p <= last + 3;) {
        p = static_cast<const uint8_t*>(std::memchr(p, 'M', static_cast<size_t>(last + 4 - p)));
        if (p == nullptr) break;
        if (MarkerAt(p - 3)) return static_cast<size_t>(p - 3 - begin);
        ++p;
    }
    return std::string_view::npos;
}

// The base name of a post line, cut to the characters examined, whose first marker starts at
// marker. "posted on " cannot start within the marker, which holds no 'p', and one that starts
// before it ends at the marker's first space at the latest: only with nine characters or more
// before the marker is there anything to search before it. After it, "posted on " mostly
// follows at once.
std::string_view PostName(std::string_view line, size_t marker) {
    constexpr ptrdiff_t n = kBaseMarker.size();
    const char* begin = line.data();
    const char* end = begin + line.size();
    const char* posted = marker >= 9 ? FindBaseMarker(begin, begin + marker + 1) : nullptr;
    if (posted == nullptr) {
        const char* after = begin + marker + kPostMarker.size();
        posted = end - after >= n && BaseMarkerAt(after) ? after : FindBaseMarker(after, end);
    }
    size_t start = posted == nullptr ? 9 : static_cast<size_t>(posted - begin) + n;
    return start < line.size() ? line.substr(start) : std::string_view();
}

}  // namespace post_line
