/*
 * Checks that running the program without arguments exits with 0 and prints usage help.
 */
#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/program_run.h"

TEST(Usage, NoArgumentShowsUsage) {
    fixture::TempDir dir;
    program_run::Outcome outcome = program_run::Run({.workingDirectory = dir.path()});
    EXPECT_EQ(outcome.exitCode, 0);
    // The index is fixed, so adding or removing output above the heading breaks this check.
    EXPECT_EQ(outcome.rows[8], "Command Line Usage:");
}
