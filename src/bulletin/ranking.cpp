#include "bulletin/ranking.h"

#include <algorithm>
#include <utility>

#include "bbsdata/base_table.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_error.h"

namespace ranking {

void RankBases() {
    console::SetTextColour(14);
    console::WriteText("[> Sorting message bases by number of posts.");
    colour_writer::NewLine();
    bool exchanged;
    do {
        exchanged = false;
        int32_t records = 0;
        run_error::CheckOutcome(host::RecordCount(base_table::BoardFile, records));
        // Pairs up to (300, 301): with fewer records the slot after the last board takes part.
        int pairs = static_cast<int>(std::min<int32_t>(records, base_table::kBaseSlots - 1));
        for (int i = 1; i <= pairs; ++i) {
            BaseSlot& upper = base_table::Slot(i);
            BaseSlot& lower = base_table::Slot(i + 1);
            if (upper.postCount < lower.postCount) {
                std::swap(upper, lower);  // whole slots of the BaseTable change places
                exchanged = true;
            }
        }
    } while (exchanged);
}

}  // namespace ranking
