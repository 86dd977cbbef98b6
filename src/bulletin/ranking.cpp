#include "bulletin/ranking.h"

#include <algorithm>
#include <utility>

#include "bbsdata/base_table.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_error.h"

void RankBases() {
    console::SetTextColour(14);
    console::WriteText("[> Sorting message bases by number of posts.");
    NewLine();
    bool exchanged;
    do {
        exchanged = false;
        int32_t records = 0;
        CheckOutcome(host::RecordCount(base_table::BoardFile, records));
        // Pairs up to (300, 301): with fewer records the slot after the last board takes part.
        int pairs = static_cast<int>(std::min<int32_t>(records, kBaseSlots - 1));
        for (int i = 1; i <= pairs; ++i) {
            BaseSlot& upper = base_table::Slot(i);
            BaseSlot& lower = base_table::Slot(i + 1);
            if (upper.postCount < lower.postCount) {
                std::swap(upper, lower);
                exchanged = true;
            }
        }
    } while (exchanged);
}
