#include "host/os/unfinished_output.h"

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace {

TEST(UnfinishedOutput, RemovesOnlyTheFileStillNoted) {
    fixture::TempDir dir;
    std::string first = dir / ".BULLETIN.TXT.aaaaaa";
    std::string second = dir / ".BULLETIN.TXT.bbbbbb";
    fixture::WriteFile(first, "half");
    fixture::WriteFile(second, "half");

    host::NoteUnfinishedOutput(first);
    host::NoteUnfinishedOutput(second);  // the later one replaces the earlier
    host::RemoveUnfinishedOutputNow();
    EXPECT_TRUE(fixture::FileExists(first));
    EXPECT_FALSE(fixture::FileExists(second));

    host::NoteUnfinishedOutput(first);
    host::ClearUnfinishedOutput();  // put in place: it is the bulletin now
    host::RemoveUnfinishedOutputNow();
    EXPECT_TRUE(fixture::FileExists(first));
}

}  // namespace
