/*
 * Sets the clock to chosen readings and compares the three texts formed from each. The cases
 * together name each weekday once and reach the edges of padding, midnight and the year's last two
 * digits.
 */
#include "support/date_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "host/os/clock.h"
#include "support/fixed_clock.h"

namespace {

// The reading the fixture puts back, so that a case's time does not reach later tests in the same
// process.
const host::ClockReading kDefaultClock{1994, 10, 10, 1, 9, 5, 7, 0};

struct DateCase {
    host::ClockReading now;
    std::string longDate;
    std::string shortDate;
    std::string time;
};

// Names a failing case by its expected long date and time.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.longDate << " " << c.time;
}

class DateTexts : public testing::TestWithParam<DateCase> {
  protected:
    void TearDown() override { SetFixedClock(kDefaultClock); }
};

TEST_P(DateTexts, FormTheClockReading) {
    const DateCase& c = GetParam();
    // The clock stands still from here, so the three texts describe the same moment although each
    // reads it anew.
    SetFixedClock(c.now);
    EXPECT_EQ(date_texts::LongDateText(), c.longDate);
    EXPECT_EQ(date_texts::ShortDateText(), c.shortDate);
    EXPECT_EQ(date_texts::TimeText(), c.time);
}

// The fourth number is the weekday, counted from 0 for Sunday. It is taken from the reading and
// not worked out from the date, so a new case has to give the one that matches its name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTexts,
    testing::Values(
        DateCase{{1994, 10, 10, 1, 9, 5, 7, 0}, "Monday October 10, 1994", "10/10/94", "09:05:07"},
        // no leading zero on the day of the long date; midnight
        DateCase{{1995, 1, 1, 0, 0, 0, 0, 0}, "Sunday January 1, 1995", "01/01/95", "00:00:00"},
        DateCase{{2005, 3, 4, 5, 23, 59, 59, 99}, "Friday March 4, 2005", "03/04/05", "23:59:59"},
        DateCase{
            {2025, 12, 21, 0, 12, 0, 9, 0}, "Sunday December 21, 2025", "12/21/25", "12:00:09"},
        // a year ending in 00 keeps both digits
        DateCase{
            {2000, 2, 29, 2, 10, 10, 10, 0}, "Tuesday February 29, 2000", "02/29/00", "10:10:10"},
        // the longest long date: 28 characters
        DateCase{
            {2026, 9, 30, 3, 0, 9, 0, 0}, "Wednesday September 30, 2026", "09/30/26", "00:09:00"},
        DateCase{{2009, 7, 4, 6, 1, 2, 3, 0}, "Saturday July 4, 2009", "07/04/09", "01:02:03"},
        DateCase{{1996, 11, 28, 4, 21, 45, 30, 0},
                 "Thursday November 28, 1996",
                 "11/28/96",
                 "21:45:30"}));

}  // namespace
