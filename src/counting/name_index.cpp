/*
 * Posts are counted through a hash table of the distinct slot names, each bucket pointing to a run
 * of slot numbers in SlotsByName. BuildNameIndex fills both from the BaseTable and has to run
 * before names can be found. CountName then adds to the slots at once, while NotePost leaves the
 * post in the bucket until AddNotedPosts carries it over. The tables are shared globals without a
 * lock.
 */
#include "counting/name_index.h"

#include <array>
#include <cstdint>
#include <string>

#include "bbsdata/base_table.h"
#include "counting/name_lookup.h"

// The lookup's table, built here.
namespace name_lookup {

alignas(64) std::array<Bucket, kBuckets> Buckets;
std::array<std::string, kSlots> Names;
std::array<uint16_t, kSlots> SlotsByName;
std::array<Bucket*, kSlots> NamedBuckets;
size_t NamedCount = 0;

}  // namespace name_lookup

namespace name_index {

using name_lookup::Bucket;
using name_lookup::Buckets;
using name_lookup::kEmpty;
using name_lookup::kSlots;
using name_lookup::Names;
using name_lookup::SlotsByName;

namespace {

void AddToSlots(const Bucket& bucket, uint32_t posts) {
    for (size_t k = bucket.firstSlot; k < size_t{bucket.firstSlot} + bucket.slotCount; ++k) {
        // The counts are the BaseTable's: the scan adds to them, in 32 bits.
        BaseSlot& slot = base_table::BaseTable[SlotsByName[k]];
        // The sum is made unsigned because signed overflow is undefined: a count of -1 plus 2
        // posts wraps to 1.
        slot.postCount = static_cast<int32_t>(static_cast<uint32_t>(slot.postCount) + posts);
    }
}

}  // namespace

void BuildNameIndex() {
    // This must come before the fill, which wipes the noted counts and the runs they would be
    // added through.
    AddNotedPosts();
    Buckets.fill(Bucket{});
    name_lookup::NamedCount = 0;
    std::array<Bucket*, kSlots> bucketOf{};
    for (size_t i = 0; i < kSlots; ++i) {
        Names[i] = base_table::BaseTable[i].name;
        Bucket& bucket = name_lookup::Find(Names[i]);
        if (bucket.length == kEmpty) {
            name_lookup::Key key = name_lookup::KeyOf(Names[i]);
            bucket.head = key.head;
            bucket.tail = key.tail;
            bucket.length = key.length;
            bucket.nameSlot = static_cast<uint16_t>(i);
            name_lookup::NamedBuckets[name_lookup::NamedCount++] = &bucket;
        }
        ++bucket.slotCount;
        bucketOf[i] = &bucket;
    }
    // The runs are laid out in bucket order, then slotCount restarts at 0 to serve as the fill
    // position. With names A, B, A and A's bucket first, A starts at 0 and B at 2, and SlotsByName
    // becomes 0, 2, 1.
    uint16_t next = 0;
    for (Bucket& bucket : Buckets) {
        bucket.firstSlot = next;
        next = static_cast<uint16_t>(next + bucket.slotCount);
        bucket.slotCount = 0;
    }
    for (size_t i = 0; i < kSlots; ++i) {
        Bucket& bucket = *bucketOf[i];
        SlotsByName[bucket.firstSlot + bucket.slotCount++] = static_cast<uint16_t>(i);
    }
}

void CountName(std::string_view name) {
    const Bucket& bucket = name_lookup::Find(name);
    if (bucket.length != kEmpty) AddToSlots(bucket, 1);
}

void NotePost(std::string_view name) {
    name_lookup::NotePost(name);
}

void AddNotedPosts() {
    for (size_t i = 0; i < name_lookup::NamedCount; ++i) {
        Bucket& bucket = *name_lookup::NamedBuckets[i];
        if (bucket.noted == 0) continue;
        AddToSlots(bucket, bucket.noted);
        // Clearing the count keeps a second call from adding the same posts again.
        bucket.noted = 0;
    }
}

}  // namespace name_index
