#include "counting/name_index.h"

#include <array>
#include <cstring>
#include <string>
#include <tuple>

#include "bbsdata/base_table.h"
#include "counting/byte_search.h"

namespace name_index {

namespace {

// The slots of the BaseTable by name, so that a post finds its slots without comparing all 301
// names. It holds a copy of the names it was built from, so that a slot renamed since cannot
// leave it pointing at freed text: it then only counts by the old names.
class NameIndex {
  public:
    NameIndex() { buckets_.fill(kEmpty); }

    // Adds one to every slot that bore name at the last build.
    void Count(std::string_view name) const {
        uint64_t hash = Hash(name);
        for (size_t b = Bucket(hash);; b = (b + 1) & kBucketMask) {
            uint16_t e = buckets_[b];
            if (e == kEmpty) return;
            const Entry& entry = entries_[e];
            if (entry.hash != hash || entry.length != name.size() ||
                !SameBytes(entry.name, name.data(), name.size())) {
                continue;
            }
            for (size_t k = entry.firstSlot; k < entry.firstSlot + entry.slotCount; ++k) {
                // The counts are the BaseTable's: the scan adds to them.
                BaseSlot& slot = base_table::BaseTable[slots_[k]];
                slot.postCount = static_cast<int32_t>(static_cast<uint32_t>(slot.postCount) + 1u);
            }
            return;
        }
    }

    // From the slot names as they stand.
    void Build() {
        buckets_.fill(kEmpty);
        size_t distinct = 0;
        std::array<uint16_t, kSlots> entryOf{};
        for (size_t i = 0; i < kSlots; ++i) {
            names_[i] = base_table::BaseTable[i].name;
            const std::string& name = names_[i];
            uint64_t hash = Hash(name);
            for (size_t b = Bucket(hash);; b = (b + 1) & kBucketMask) {
                uint16_t e = buckets_[b];
                if (e == kEmpty) {
                    e = static_cast<uint16_t>(distinct++);
                    buckets_[b] = e;
                    entries_[e] = Entry{hash, name.data(), name.size(), 0, 0};
                } else if (entries_[e].hash != hash ||
                           name != std::string_view(entries_[e].name, entries_[e].length)) {
                    continue;
                }
                entryOf[i] = e;
                ++entries_[e].slotCount;
                break;
            }
        }
        // The slots of each name side by side, in table order.
        uint16_t next = 0;
        for (size_t e = 0; e < distinct; ++e) {
            entries_[e].firstSlot = next;
            next = static_cast<uint16_t>(next + entries_[e].slotCount);
            entries_[e].slotCount = 0;
        }
        for (size_t i = 0; i < kSlots; ++i) {
            Entry& entry = entries_[entryOf[i]];
            slots_[entry.firstSlot + entry.slotCount++] = static_cast<uint16_t>(i);
        }
    }

  private:
    static constexpr size_t kSlots = std::tuple_size_v<decltype(base_table::BaseTable)>;
    // So sparse that few lookups probe a second bucket.
    static constexpr int kBucketBits = 12;
    static constexpr size_t kBuckets = size_t{1} << kBucketBits;
    static constexpr size_t kBucketMask = kBuckets - 1;
    static constexpr uint16_t kEmpty = 0xFFFF;

    // One distinct name and the slots that bear it.
    struct Entry {
        uint64_t hash = 0;
        const char* name = nullptr;  // into names_
        size_t length = 0;
        uint16_t firstSlot = 0;  // into slots_
        uint16_t slotCount = 0;
    };

    // Most names are 4 to 16 bytes long: two loads from each, overlapping, rather than a call.
    static bool SameBytes(const char* a, const char* b, size_t n) {
        if (n >= 8 && n <= 16) {
            return byte_search::Load64(a) == byte_search::Load64(b) &&
                   byte_search::Load64(a + n - 8) == byte_search::Load64(b + n - 8);
        }
        if (n >= 4 && n < 8) {
            return byte_search::Load32(a) == byte_search::Load32(b) &&
                   byte_search::Load32(a + n - 4) == byte_search::Load32(b + n - 4);
        }
        return n == 0 || std::memcmp(a, b, n) == 0;  // an empty name may have no bytes at all
    }

    // Head, tail and length: base names differ there; names alike in all three probe further.
    static uint64_t Hash(std::string_view s) {
        size_t n = s.size();
        uint64_t head = 0, tail = 0;
        if (n >= 8) {
            head = byte_search::Load64(s.data());
            tail = byte_search::Load64(s.data() + n - 8);
        } else if (n >= 4) {
            head = byte_search::Load32(s.data());
            tail = byte_search::Load32(s.data() + n - 4);
        } else {
            for (size_t i = 0; i < n; ++i) {
                head = head << 8 | static_cast<uint8_t>(s[i]);
            }
        }
        return ((head + n) ^ tail * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
    }

    // The high bits of the product: they depend on all the bits of its factors.
    static size_t Bucket(uint64_t hash) { return static_cast<size_t>(hash >> (64 - kBucketBits)); }

    std::array<std::string, kSlots> names_;
    std::array<Entry, kSlots> entries_;
    std::array<uint16_t, kSlots> slots_{};
    std::array<uint16_t, kBuckets> buckets_{};
};

NameIndex Names;

}  // namespace

void BuildNameIndex() {
    Names.Build();
}

void CountName(std::string_view name) {
    Names.Count(name);
}

}  // namespace name_index
