// Unaligned loads and 16-byte compares for the log scan's searches.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace byte_search {

inline uint32_t Load32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint64_t Load64(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Of a mask that is not 0.
inline unsigned HighestBit(unsigned mask) {
    return 31u - static_cast<unsigned>(__builtin_clz(mask));
}

#if defined(__SSE2__)
inline unsigned Matches(const uint8_t* p, __m128i byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), byte)));
}
#endif

}  // namespace byte_search
