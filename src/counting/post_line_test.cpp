/*
 * One table of lines checks both steps of reading a post line: FindMarkerIn decides whether it is
 * one, and PostName takes the base name from the marker position found. The cases place "posted on
 * " before, right after and far after the marker, or leave it out.
 */
#include "counting/post_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "support/fixture.h"

namespace {

TEST(PostLine, FindsTheMarkerAndTakesTheBaseName) {
    const std::string name64(64, 'N');
    struct LineCase {
        const char* what;
        std::string line;
        std::optional<std::string> baseName;  // none: not a post line
    };
    // In the empty-name line the marker starts at 5 and ends at 16, where "posted on " follows and
    // ends at 26, the line's length, so nothing is left for the name. Without "posted on " the
    // name starts at offset 9, which in that case is the marker itself.
    const LineCase cases[] = {
        {"post line", fixture::PostLine("General"), "General"},
        {"case kept", fixture::PostLine("general"), "general"},
        {"trailing blank kept", fixture::PostLine("General "), "General "},
        {"empty name", "12:00   Message posted on ", ""},
        {"no \"posted on \": from the 10th character", "123456789   Message X", "   Message X"},
        {"\"posted on \" before the marker", "posted on Chat   Message ", "Chat   Message "},
        // Long enough for the search by sixteen characters on either side of the marker.
        {"\"posted on \" far before the marker", std::string(30, '.') + "posted on Chat   Message ",
         "Chat   Message "},
        {"\"posted on \" far after the marker",
         "12:00   Message " + std::string(30, '.') + "posted on General", "General"},
        {"first \"posted on \" counts", fixture::PostLine("A posted on B"), "A posted on B"},
        {"longer than a slot name, kept whole", fixture::PostLine(name64 + "x"), name64 + "x"},
        {"marker needs three blanks", "12:00  Message posted on General", std::nullopt},
        {"marker needs the blank after it", "12:00   Message", std::nullopt},
        {"marker is case-sensitive", "12:00   message posted on General", std::nullopt},
        {"no marker at all", "12:00 posted on General", std::nullopt},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        size_t marker = post_line::FindMarkerIn(c.line);
        // An empty optional differs from an empty name, which still belongs to a post line.
        // PostName needs a real marker position, so it is not called here.
        if (!c.baseName) {
            EXPECT_EQ(marker, std::string_view::npos);
            continue;
        }
        // A plain search gives the expected first position. A mismatch ends the test, as PostName
        // would start from a wrong place.
        ASSERT_EQ(marker, c.line.find(post_line::kPostMarker));
        EXPECT_EQ(post_line::PostName(c.line, marker), *c.baseName);
    }
}

}  // namespace
