#include "counting/post_count.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "bbsdata/base_table.h"
#include "counting/name_index.h"
#include "support/fixture.h"
#include "support/slot_names.h"

namespace {

using slot_names::CurrentCounts;
using slot_names::ExpectedCounts;
using slot_names::NameSlots;

TEST(ScanLogLine, APostLineSetsTheBaseNameAndCountsItsSlots) {
    struct LineCase {
        const char* what;
        std::string line;
        std::optional<std::string> baseName;  // none: not a post line
    };
    const LineCase cases[] = {
        {"post line", fixture::PostLine("General"), "General"},
        {"name of no slot", fixture::PostLine("Files"), "Files"},
        {"not a post line", "12:00  Message posted on General", std::nullopt},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        NameSlots({"General", "Chat", "General"});
        name_index::BuildNameIndex();
        post_count::CurrentBaseName = "before";
        post_count::ScanLogLine(c.line);
        EXPECT_EQ(post_count::CurrentBaseName, c.baseName.value_or("before"));
        std::map<std::string, int> posts;
        if (c.baseName) posts[*c.baseName] = 1;
        EXPECT_EQ(CurrentCounts(), ExpectedCounts(posts));
    }
}

TEST(CountPost, AddsInThirtyTwoBits) {
    NameSlots({"General"});
    name_index::BuildNameIndex();
    base_table::Slot(1).postCount = 65535;
    post_count::CurrentBaseName = "General";
    post_count::CountPost();
    EXPECT_EQ(base_table::Slot(1).postCount, 65536);
}

}  // namespace
