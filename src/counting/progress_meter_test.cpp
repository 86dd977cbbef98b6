/*
 * Two parameterized tests check the meter and its padding against tables of cases. Expected bars
 * come from Meter, which is given the cell count and percentage worked out by hand, so the test
 * does not repeat the arithmetic it checks.
 */
#include "counting/progress_meter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kFull = '\xDB';
constexpr char kLight = '\xB0';

// full must lie between 0 and 40, or a cast to size_t would ask for an enormous string.
std::string Meter(int full, const std::string& percent) {
    return std::string(static_cast<size_t>(full), kFull) +
           std::string(static_cast<size_t>(40 - full), kLight) + " (" + percent + "%)";
}

struct MeterCase {
    int total;
    int done;
    std::string text;
};

// GoogleTest finds this overload through the argument's type and uses it to describe a case.
void PrintTo(const MeterCase& c, std::ostream* os) {
    *os << c.done << " of " << c.total;
}

class ProgressBar : public testing::TestWithParam<MeterCase> {};

TEST_P(ProgressBar, FillsTruncatedFortieths) {
    const MeterCase& c = GetParam();
    EXPECT_EQ(progress_meter::ProgressBarText(c.total, c.done), c.text)
        << c.done << " of " << c.total;
}

// Cells and percentage are truncated separately: 7 of 255 is 2.7 percent, giving 1 cell and 2,
// while 254 of 255 stops at 39 cells and 99, so a full bar is not shown early.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressBar,
    testing::Values(MeterCase{0, 0, ""}, MeterCase{0, 5, ""}, MeterCase{5, 0, ""},
                    MeterCase{7, 1, Meter(5, "14")}, MeterCase{7, 7, Meter(40, "100")},
                    MeterCase{7, 8, Meter(40, "100")},  // never more than a full bar
                    MeterCase{100, 1000, Meter(40, "100")},
                    MeterCase{8, 1, Meter(5, "12")},  // 12.5 truncated
                    MeterCase{3, 1, Meter(13, "33")}, MeterCase{3, 2, Meter(26, "66")},
                    MeterCase{2, 1, Meter(20, "50")}, MeterCase{255, 1, Meter(0, "0")},
                    MeterCase{255, 7, Meter(1, "2")}, MeterCase{255, 254, Meter(39, "99")},
                    MeterCase{255, 255, Meter(40, "100")}));

struct PadCase {
    std::string text;
    char fill;
    int length;
    std::string padded;
};

void PrintTo(const PadCase& c, std::ostream* os) {
    *os << c.text.size() << " characters to " << c.length;
}

class PadTextTest : public testing::TestWithParam<PadCase> {};

TEST_P(PadTextTest, CutsOrFillsToTheLength) {
    const PadCase& c = GetParam();
    EXPECT_EQ(progress_meter::PadText(c.text, c.fill, static_cast<int16_t>(c.length)), c.padded);
}

// The cases cover length 0 with and without text, cutting, filling, an exact fit and the upper
// limit of 255, where one character is followed by 254 fills.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadTextTest,
    testing::Values(PadCase{"", kFull, 0, ""}, PadCase{"abc", ' ', 0, ""},
                    PadCase{std::string(50, 'q'), ' ', 40, std::string(40, 'q')},
                    PadCase{"abc", kLight, 5, "abc" + std::string(2, kLight)},
                    PadCase{"abc", '-', 3, "abc"}, PadCase{"", kFull, 40, std::string(40, kFull)},
                    PadCase{"x", '.', 255, std::string(1, 'x').append(254, '.')}));

}  // namespace
