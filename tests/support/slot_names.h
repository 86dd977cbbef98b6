// The BaseTable set up by slot names for the counting tests, and its counts read back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bbsdata/base_table.h"

namespace slot_names {

using Counts = std::vector<int32_t>;

// Slot i + 1 gets names[i]; the other slots hold no board. All counts start at 0. The name index
// is not built: each test does that where it means to.
inline void NameSlots(const std::vector<std::string>& names) {
    for (int i = 1; i <= base_table::kBaseSlots; ++i) {
        size_t at = static_cast<size_t>(i - 1);
        base_table::Slot(i) =
            BaseSlot{at < names.size() ? names[at] : base_table::kNotDefinedName, 0, 0, i - 1};
    }
}

inline void ResetCounts() {
    for (BaseSlot& slot : base_table::BaseTable) slot.postCount = 0;
}

inline Counts CurrentCounts() {
    Counts counts;
    for (const BaseSlot& slot : base_table::BaseTable) counts.push_back(slot.postCount);
    return counts;
}

// What every slot should hold when the posts per name are those given.
inline Counts ExpectedCounts(const std::map<std::string, int>& posts) {
    Counts counts;
    for (const BaseSlot& slot : base_table::BaseTable) {
        auto it = posts.find(slot.name);
        counts.push_back(it == posts.end() ? 0 : it->second);
    }
    return counts;
}

}  // namespace slot_names
