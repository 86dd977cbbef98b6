// The slots of the BaseTable by name, so that a post finds its slots without comparing all 301
// names; every slot that bears the name counts.
#pragma once

#include <string_view>

namespace name_index {

// Builds the index from the slot names as they stand: at the start of a node's scan, since the
// names do not change while the logs are read. Whoever renames slots builds it again.
void BuildNameIndex();
// Adds one to the post count of every slot named name, by the names of the last build.
void CountName(std::string_view name);

}  // namespace name_index
