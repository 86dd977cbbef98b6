// Orders the BaseTable by post count, highest first, keeping board order among equal counts.
#pragma once

namespace ranking {

void RankBases();

}  // namespace ranking
