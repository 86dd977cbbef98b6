// The searches of the block scan: where in 64 bytes the post marker may start, and the line ends
// before and after one, many bytes a step. Included by the block scan only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "counting/byte_search.h"
#include "counting/post_line.h"

namespace block_steps {

// Candidates reads this far from its first byte, and finds candidates that all have room for a
// whole marker within it: 64 places, and the ten bytes after the last.
constexpr ptrdiff_t kChunkReach = 64 + 10;

// Of the count (at most 64) bytes from q, bit i for q + i: where a post marker may start, by its
// first space, its 'M' and its 'g', which leaves almost none to compare in full but the markers
// ("Read Message" fails the space). Only places with room for a whole marker before end are
// candidates.
inline uint64_t CandidatesByByte(const uint8_t* q, size_t count, const uint8_t* end) {
    constexpr ptrdiff_t n = post_line::kPostMarker.size();
    uint64_t candidates = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* at = q + i;
        if (end - at >= n) {
            candidates |= uint64_t{at[0] == ' ' && at[3] == 'M' && at[8] == 'g'} << i;
        }
    }
    return candidates;
}

// Of the count (at most 32) bytes from p, bit i for p + i: the CRs.
inline unsigned LineEndsByByte(const uint8_t* p, unsigned count) {
    unsigned ends = 0;
    for (unsigned i = 0; i < count; ++i) ends |= unsigned{p[i] == '\r'} << i;
    return ends;
}

// The searches sixteen bytes a step (byte by byte without SSE2). Candidates gives the bits of
// CandidatesByByte for 64 bytes from q, reading q to q + kChunkReach - 1.
struct Steps16 {
    static uint64_t Candidates(const uint8_t* q) {
#if defined(__SSE2__)
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i m = _mm_set1_epi8('M');
        const __m128i g = _mm_set1_epi8('g');
        uint64_t candidates = 0;
        for (size_t part = 0; part < 4; ++part) {
            const uint8_t* at = q + 16 * part;
            uint64_t places = byte_search::Matches(at, space) & byte_search::Matches(at + 3, m) &
                              byte_search::Matches(at + 8, g);
            candidates |= places << (16 * part);
        }
        return candidates;
#else
        return CandidatesByByte(q, 64, q + kChunkReach);
#endif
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

    // Of the 16 bytes before end, bit i for end - 16 + i: the CRs.
    static unsigned LineEndsBefore(const uint8_t* end) {
#if defined(__SSE2__)
        return byte_search::Matches(end - 16, _mm_set1_epi8('\r'));
#else
        return LineEndsByByte(end - 16, 16);
#endif
    }

    // Of the 32 bytes from p, bit i for p + i: the CRs.
    static unsigned LineEndsIn32(const uint8_t* p) {
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        return byte_search::Matches(p, cr) | byte_search::Matches(p + 16, cr) << 16;
#else
        return LineEndsByByte(p, 32);
#endif
    }

    // The last CR in [from, end), or null.
    static const uint8_t* LastLineEnd(const uint8_t* from, const uint8_t* end) {
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        for (; end - from >= 16; end -= 16) {
            if (unsigned ends = byte_search::Matches(end - 16, cr)) {
                return end - 16 + byte_search::HighestBit(ends);
            }
        }
#endif
        while (end > from) {
            if (*--end == '\r') return end;
        }
        return nullptr;
    }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define POSTPEAK_HAVE_AVX2 1
// The same searches thirty-two bytes a step, for processors that have AVX2.
struct Steps32 {
    __attribute__((target("avx2"))) static uint64_t Candidates(const uint8_t* q) {
        const __m256i space = _mm256_set1_epi8(' ');
        const __m256i m = _mm256_set1_epi8('M');
        const __m256i g = _mm256_set1_epi8('g');
        uint64_t places[2];
        for (size_t half = 0; half < 2; ++half) {
            const uint8_t* at = q + 32 * half;
            __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            __m256i atM = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 3));
            __m256i atG = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8));
            places[half] = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
                _mm256_cmpeq_epi8(bytes, space),
                _mm256_and_si256(_mm256_cmpeq_epi8(atM, m), _mm256_cmpeq_epi8(atG, g)))));
        }
        return places[0] | places[1] << 32;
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

    static unsigned LineEndsBefore(const uint8_t* end) { return Steps16::LineEndsBefore(end); }

    __attribute__((target("avx2"))) static unsigned LineEndsIn32(const uint8_t* p) {
        __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        return static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'))));
    }

    static const uint8_t* LastLineEnd(const uint8_t* from, const uint8_t* end) {
        return Steps16::LastLineEnd(from, end);
    }
};
#endif

}  // namespace block_steps
