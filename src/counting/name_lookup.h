// The name index's table and its lookup, inline for the block scan, which looks up a name for
// every post line. Included by the name index and the block scan only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/base_table.h"
#include "counting/byte_search.h"

namespace name_lookup {

constexpr size_t kSlots = base_table::kBaseSlots;
// Sparse enough that a lookup mostly ends in its first bucket (a name that lands on another's
// costs a mispredicted branch), small enough (128 KiB) to stay in the level-2 cache beside the
// block being scanned. 4096 buckets rather than 1024 take the scan of ordinary logs from 4.8 to
// 5.3 GB/s, of post lines only from 2.3 to 2.6 GB/s (postpeak_scan_bench).
constexpr int kBucketBits = 12;
constexpr size_t kBuckets = size_t{1} << kBucketBits;
constexpr size_t kBucketMask = kBuckets - 1;
constexpr uint32_t kEmpty = UINT32_MAX;
// Up to this length a name's key holds every one of its bytes.
constexpr size_t kWholeKeyLength = 16;

// A name by its length and its first and last eight bytes (four when it is shorter, all of them
// under four): for names of up to 16 bytes, which most base names are, that is the whole name.
struct Key {
    uint64_t head = 0;
    uint64_t tail = 0;
    uint32_t length = 0;
};

// One distinct slot name, in the bucket its key hashes to (or the next free one), with the slots
// that bear it and the posts noted for it. A cache line holds two, so that a lookup mostly
// touches one line, and the name's slots only when its posts are added.
struct alignas(32) Bucket {
    uint64_t head = 0;
    uint64_t tail = 0;
    uint32_t length = kEmpty;  // kEmpty: no name
    uint32_t noted = 0;        // posts noted and not yet added to the slots
    uint16_t firstSlot = 0;    // into SlotsByName
    uint16_t slotCount = 0;
    uint16_t nameSlot = 0;  // a slot whose name this is, for the bytes past the key
};
static_assert(sizeof(Bucket) == 32);

// Written by the name index's build and by the posts noted.
alignas(64) extern std::array<Bucket, kBuckets> Buckets;
// The names the index was built from: a slot renamed since cannot leave it pointing at freed
// text, it only counts by the old names.
extern std::array<std::string, kSlots> Names;
// The slot numbers (from 0) of each name side by side, in table order.
extern std::array<uint16_t, kSlots> SlotsByName;
// The buckets that hold a name, each once: AddNotedPosts looks at each of these, so that noting
// a post is one addition in its bucket. A list of the buckets noted as posts came kept its count
// in memory, where each post's store waited on the last: without it, and with one branch for a
// key found (Find), the scan takes 2 to 4 % less time (postpeak_scan_bench).
extern std::array<Bucket*, kSlots> NamedBuckets;
extern size_t NamedCount;

inline Key KeyOf(std::string_view s) {
    size_t n = s.size();
    Key key;
    // Longer names are compared in full, so a length beyond 32 bits may share a key.
    key.length = static_cast<uint32_t>(n < kEmpty ? n : kEmpty - 1);
    if (n >= 8) {
        key.head = byte_search::Load64(s.data());
        key.tail = byte_search::Load64(s.data() + n - 8);
    } else if (n >= 4) {
        key.head = byte_search::Load32(s.data());
        key.tail = byte_search::Load32(s.data() + n - 4);
    } else {
        for (size_t i = 0; i < n; ++i) key.head = key.head << 8 | static_cast<uint8_t>(s[i]);
    }
    return key;
}

// The high bits of the product: they depend on all the bits of its factors.
inline size_t HomeBucket(const Key& key) {
    uint64_t hash =
        ((key.head + key.length) ^ key.tail * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(hash >> (64 - kBucketBits));
}

// One branch for the key, rather than one for each of its three parts.
inline bool Holds(const Bucket& bucket, const Key& key, std::string_view name) {
    bool sameKey = ((bucket.head ^ key.head) | (bucket.tail ^ key.tail) |
                    uint64_t{bucket.length ^ key.length}) == 0;
    return sameKey &&
           (key.length <= kWholeKeyLength || std::string_view(Names[bucket.nameSlot]) == name);
}

// The bucket of name, or the free one where it would go. A key's length is never kEmpty, so a
// free bucket holds no key, and a name found is told by one branch.
inline Bucket& Find(std::string_view name) {
    const Key key = KeyOf(name);
    for (size_t b = HomeBucket(key);; b = (b + 1) & kBucketMask) {
        Bucket& bucket = Buckets[b];
        if (Holds(bucket, key, name) || bucket.length == kEmpty) return bucket;
    }
}

inline void NotePost(std::string_view name) {
    Bucket& bucket = Find(name);
    if (bucket.length != kEmpty) ++bucket.noted;
}

}  // namespace name_lookup
