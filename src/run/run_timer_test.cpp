/*
 * Checks the run timer against a fixed clock: first the conversion of a reading to seconds, then
 * the subtraction and rounding on plain numbers, and last the whole path from two noted times to
 * the line on the screen. The clock is shared by the process, so the fixture puts it back after
 * each of its tests.
 */
#include "run/run_timer.h"

#include <gtest/gtest.h>

#include <string>

#include "host/os/clock.h"
#include "support/console.h"
#include "support/fixed_clock.h"

namespace {

const host::ClockReading kDefaultClock{1994, 10, 10, 1, 9, 5, 7, 0};

host::ClockReading At(int hour, int minute, int second, int hundredths) {
    return host::ClockReading{1994, 10, 10, 1, hour, minute, second, hundredths};
}

class RunTimer : public testing::Test {
  protected:
    void TearDown() override { SetFixedClock(kDefaultClock); }
};

TEST_F(RunTimer, SecondsSinceMidnightCountsHundredths) {
    SetFixedClock(At(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(run_timer::SecondsSinceMidnight(), 0.0);
    SetFixedClock(At(9, 5, 7, 45));
    // 9 * 3600 + 5 * 60 + 7 + 0.45 = 32707.45; the double comparison allows for the rounding of
    // the sums.
    EXPECT_DOUBLE_EQ(run_timer::SecondsSinceMidnight(), 32707.45);
    SetFixedClock(At(23, 59, 59, 99));
    EXPECT_DOUBLE_EQ(run_timer::SecondsSinceMidnight(), 86399.99);
}

struct ElapsedCase {
    double start;
    double end;
    std::string text;
};

// GoogleTest finds this overload by the argument's type and prints the case with it.
void PrintTo(const ElapsedCase& c, std::ostream* os) {
    *os << c.start << " to " << c.end;
}

class ElapsedSeconds : public testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedSeconds, ThreeDecimalsRounded) {
    const ElapsedCase& c = GetParam();
    EXPECT_EQ(run_timer::ElapsedSecondsText(c.start, c.end), c.text) << c.start << " to " << c.end;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElapsedSeconds,
    testing::Values(ElapsedCase{0, 0, "0.000"},
                    ElapsedCase{100.25, 100.25, "0.000"},  // within the clock's resolution
                    ElapsedCase{10, 14.5, "4.500"},
                    ElapsedCase{32707.07, 32712.57, "5.500"},  // not exactly 5.5 in binary
                    ElapsedCase{0, 0.0126, "0.013"}, ElapsedCase{3600, 7200.1, "3600.100"},
                    // past midnight the end is earlier in the day than the start
                    ElapsedCase{86399.99, 0.5, "0.510"}, ElapsedCase{86000, 100, "500.000"}));

TEST_F(RunTimer, ReportsARunAcrossMidnight) {
    console::SetupConsole();
    SetFixedClock(At(23, 59, 58, 50));
    run_timer::NoteStartTime();
    // The start is 86398.5 and the end 1.25, so the difference of -86397.25 becomes 2.75 once the
    // day is added.
    SetFixedClock(At(0, 0, 1, 25));
    run_timer::NoteEndTime();
    run_timer::WriteElapsedTimeReport();

    std::string row;
    for (int column = 1; column <= 80; ++column) row += char(console::ScreenCharAt(1, column));
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1),
              "[> PostPeak was active for 2.750 seconds.");
    // The report ends its own line, so the cursor waits at the start of the next row.
    EXPECT_EQ(console::CursorRow(), 2);
    EXPECT_EQ(console::CursorColumn(), 1);
}

}  // namespace
