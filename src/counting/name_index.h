// The slots of the BaseTable by name, so that a post finds its slots without comparing all 301
// names; every slot that bears the name counts.
#pragma once

#include <string_view>

namespace log_scanner {

// Checks the slot names against those the index was built from and rebuilds on a difference:
// call it after anything that may have changed the table (the fill, the ranking, a test).
void RefreshNameIndex();
// Adds one to the post count of every slot named name; the index must be fresh.
void CountName(std::string_view name);

}  // namespace log_scanner
