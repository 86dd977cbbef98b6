/*
 * These tests follow a log line to the post counts of the slots, through the name index. Each one
 * names the slots and builds the index before it counts, since names are looked up as of the last
 * build.
 */
#include "counting/post_count.h"

#include <gtest/gtest.h>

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
    NameSlots({"General", "Chat", "General"});
    name_index::BuildNameIndex();
    post_count::ScanLogLine(fixture::PostLine("General"));
    EXPECT_EQ(post_count::CurrentBaseName, "General");
    EXPECT_EQ(CurrentCounts(), ExpectedCounts({{"General", 1}}));

    // The base name changes even when no slot bears it; the counts stay.
    post_count::ScanLogLine(fixture::PostLine("Files"));  // the name of no slot
    EXPECT_EQ(post_count::CurrentBaseName, "Files");
    EXPECT_EQ(CurrentCounts(), ExpectedCounts({{"General", 1}}));

    // Two blanks before Message are one too few for the marker, so the line is dropped before it
    // can touch the base name.
    post_count::ScanLogLine("12:00  Message posted on General");  // no post line
    EXPECT_EQ(post_count::CurrentBaseName, "Files");
    EXPECT_EQ(CurrentCounts(), ExpectedCounts({{"General", 1}}));
}

TEST(CountPost, AddsInThirtyTwoBits) {
    NameSlots({"General"});
    name_index::BuildNameIndex();
    // A 16-bit count would wrap to 0 here.
    base_table::Slot(1).postCount = 65535;
    post_count::CurrentBaseName = "General";
    post_count::CountPost();
    EXPECT_EQ(base_table::Slot(1).postCount, 65536);
}

}  // namespace
