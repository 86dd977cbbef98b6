// The bulletin while the BBS holds it open, on Windows: whichever step meets the holder (opening
// the old bulletin, putting the new one in its place) ends at once with access denied and a reason
// that says so, and leaves the old bulletin whole and no temporary behind. A replaced bulletin
// keeps its hidden, system and archive attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/files/failure_note.h"
#include "host/files/files_read.h"
#include "host/files/text_file.h"
#include "support/fixture.h"
#include "support/host_calls.h"

namespace {

constexpr const char* kHeld = "another program holds the file open";

// Writes a new bulletin over the old one; the code of the first step that fails, 0 for none.
int Replace(const std::string& path) {
    host::ForgetFilesRead();
    host::TextFile bulletin;
    if (int code = host::CreateTextReplacing(bulletin, path)) return code;
    if (int code = host::WriteTextLine(bulletin, "new")) return code;
    return host::CloseText(bulletin);
}

struct HeldCase {
    const char* step;
    bool shareWrite;  // whether the holder lets others write the file
};

class HeldBulletin : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldBulletin, IsRefusedAtOnceAndStaysWhole) {
    fixture::TempDir dir;
    const std::string bulletin = dir / "TOPPOSTS.ASC";
    fixture::WriteFile(bulletin, "old\r\n");
    {
        fixture::HeldOpen bbs(bulletin, GetParam().shareWrite);
        ASSERT_TRUE(bbs.held());
        EXPECT_EQ(Replace(bulletin), 5);
        EXPECT_EQ(host::LastFailure().reason, kHeld);
    }
    EXPECT_EQ(fixture::ReadFile(bulletin), "old\r\n");
    EXPECT_EQ(fixture::NamesIn(dir.path()), std::vector<std::string>{"TOPPOSTS.ASC"});
    EXPECT_EQ(Replace(bulletin), 0);  // the next night, let go of
    EXPECT_EQ(fixture::ReadFile(bulletin), "new\r\n");
}

INSTANTIATE_TEST_SUITE_P(Steps, HeldBulletin,
                         testing::Values(HeldCase{"OpeningTheOld", false},
                                         HeldCase{"PuttingTheNewInPlace", true}),
                         [](const auto& info) { return std::string(info.param.step); });

TEST(ReplacedBulletin, KeepsItsHiddenSystemAndArchiveAttributes) {
    using fixture::kArchive, fixture::kHidden, fixture::kSystem;
    fixture::TempDir dir;
    const std::string bulletin = dir / "TOPPOSTS.ASC";
    constexpr unsigned long kKept = kHidden | kSystem | kArchive;
    // Each with the archive attribute, which wine gives every file.
    for (unsigned long attributes : {kKept, kHidden | kArchive, kSystem | kArchive, kArchive}) {
        SCOPED_TRACE(attributes);
        fixture::WriteFile(bulletin, "old\r\n");
        ASSERT_TRUE(fixture::SetAttributesOf(bulletin, attributes));
        unsigned long kept = fixture::AttributesOf(bulletin) & kKept;
        if (kept != attributes) {
            GTEST_SKIP() << "this host's file system keeps attributes " << attributes << " as "
                         << kept;
        }
        ASSERT_EQ(Replace(bulletin), 0);
        EXPECT_EQ(fixture::ReadFile(bulletin), "new\r\n");
        EXPECT_EQ(fixture::AttributesOf(bulletin) & kKept, attributes);
        ASSERT_TRUE(fixture::SetAttributesOf(bulletin, kArchive));  // writable again
    }
}

}  // namespace
