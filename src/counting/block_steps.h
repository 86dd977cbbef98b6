// The searches of the block scan: the next post marker with the start of its line, and the next
// line end, many bytes a step. Included by the block scan only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "counting/byte_search.h"
#include "counting/post_line.h"

namespace block_steps {

// Just past the CR at cr: an LF right after it, if the block holds it, belongs to the line end.
inline const uint8_t* AfterLineEnd(const uint8_t* cr, const uint8_t* end) {
    const uint8_t* p = cr + 1;
    return p < end && *p == '\n' ? p + 1 : p;
}

#if defined(__SSE2__)
// Of the candidate places of the step at pos (bits of candidates), the first that holds the whole
// marker; lineStart then moves past the last CR before it, in this step (bits of ends) or in the
// last earlier step that had one (crGroup, crBits). Null when no candidate holds it.
inline __attribute__((always_inline)) const uint8_t* FirstMarker(
    const uint8_t* pos, unsigned candidates, unsigned ends, const uint8_t* crGroup, unsigned crBits,
    const uint8_t* end, const uint8_t*& lineStart) {
    while (candidates != 0) {
        unsigned at = static_cast<unsigned>(__builtin_ctz(candidates));
        if (post_line::MarkerAt(pos + at)) {
            unsigned before = at == 0 ? 0 : ends & (~0u >> (32 - at));
            if (before != 0) {
                lineStart = AfterLineEnd(pos + byte_search::HighestBit(before), end);
            } else if (crGroup != nullptr) {
                lineStart = AfterLineEnd(crGroup + byte_search::HighestBit(crBits), end);
            }
            return pos + at;
        }
        candidates &= candidates - 1;
    }
    return nullptr;
}
#endif

// The searches of the block scan, sixteen bytes a step (byte by byte without SSE2).
struct Steps16 {
    // The next post marker at or after pos, in the line that starts at lineStart; both move
    // along. Without a marker in the block, null, and lineStart is the start of its last line:
    // end when the block ends with a line end. A step tests the first space, the 'M' and the
    // 'g' of sixteen places, which leaves almost none to compare in full but the markers ("Read
    // Message" fails the space). Of the CRs on the way it keeps only the last group, without a
    // branch: line ends come too often and too irregularly to predict.
    static const uint8_t* NextMarker(const uint8_t*& pos, const uint8_t* end,
                                     const uint8_t*& lineStart) {
        constexpr ptrdiff_t n = post_line::kPostMarker.size();
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i m = _mm_set1_epi8('M');
        const __m128i g = _mm_set1_epi8('g');
        const uint8_t* crGroup = nullptr;  // the last 16 bytes seen that hold a CR
        unsigned crBits = 0;
        // Markers that start at pos to pos + 15 end by pos + 15 + n; the loads reach pos + 24.
        while (end - pos >= 15 + n) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos));
            unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
            unsigned candidates =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space))) &
                byte_search::Matches(pos + 3, m) & byte_search::Matches(pos + 8, g);
            if (const uint8_t* hit =
                    FirstMarker(pos, candidates, ends, crGroup, crBits, end, lineStart)) {
                return hit;
            }
            crGroup = ends != 0 ? pos : crGroup;
            crBits = ends != 0 ? ends : crBits;
            pos += 16;
        }
        if (crGroup != nullptr)
            lineStart = AfterLineEnd(crGroup + byte_search::HighestBit(crBits), end);
#endif
        for (; pos < end; ++pos) {
            if (*pos == '\r') {
                lineStart = AfterLineEnd(pos, end);
            } else if (end - pos >= n && pos[3] == 'M' && post_line::MarkerAt(pos)) {
                return pos;
            }
        }
        return nullptr;
    }

    // The first CR in [p, end), or null.
    static const uint8_t* LineEnd(const uint8_t* p, const uint8_t* end) {
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        for (; end - p >= 16; p += 16) {
            if (unsigned ends = byte_search::Matches(p, cr)) return p + __builtin_ctz(ends);
        }
#endif
        for (; p < end; ++p) {
            if (*p == '\r') return p;
        }
        return nullptr;
    }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define POSTPEAK_HAVE_AVX2 1
// The same searches thirty-two bytes a step, for processors that have AVX2.
struct Steps32 {
    __attribute__((target("avx2"))) static const uint8_t* NextMarker(const uint8_t*& pos,
                                                                     const uint8_t* end,
                                                                     const uint8_t*& lineStart) {
        constexpr ptrdiff_t n = post_line::kPostMarker.size();
        const __m256i cr = _mm256_set1_epi8('\r');
        const __m256i space = _mm256_set1_epi8(' ');
        const __m256i m = _mm256_set1_epi8('M');
        const __m256i g = _mm256_set1_epi8('g');
        const uint8_t* crGroup = nullptr;
        unsigned crBits = 0;
        // Markers that start at pos to pos + 31 end by pos + 31 + n; the loads reach pos + 40.
        while (end - pos >= 31 + n) {
            __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos));
            __m256i atM = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos + 3));
            __m256i atG = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos + 8));
            unsigned ends =
                static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
            unsigned candidates = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(
                _mm256_cmpeq_epi8(bytes, space),
                _mm256_and_si256(_mm256_cmpeq_epi8(atM, m), _mm256_cmpeq_epi8(atG, g)))));
            if (const uint8_t* hit =
                    FirstMarker(pos, candidates, ends, crGroup, crBits, end, lineStart)) {
                return hit;
            }
            crGroup = ends != 0 ? pos : crGroup;
            crBits = ends != 0 ? ends : crBits;
            pos += 32;
        }
        if (crGroup != nullptr)
            lineStart = AfterLineEnd(crGroup + byte_search::HighestBit(crBits), end);
        // The rest, less than 42 bytes.
        return Steps16::NextMarker(pos, end, lineStart);
    }

    // After a marker the rest of a post line mostly fits in one step.
    __attribute__((target("avx2"))) static const uint8_t* LineEnd(const uint8_t* p,
                                                                  const uint8_t* end) {
        const __m256i cr = _mm256_set1_epi8('\r');
        for (; end - p >= 32; p += 32) {
            __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            unsigned ends =
                static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
            if (ends != 0) return p + __builtin_ctz(ends);
        }
        return Steps16::LineEnd(p, end);
    }
};
#endif

}  // namespace block_steps
