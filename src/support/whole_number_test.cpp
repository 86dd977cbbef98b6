#include "support/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

struct NumberCase {
    std::string text;
    std::optional<int32_t> value;  // nullopt: not a whole number
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class WholeNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumber, ReadsTheTextOrRefusesIt) {
    const NumberCase& c = GetParam();
    int32_t value = 12345;
    bool ok = whole_number::ParseWholeNumber(c.text, value);
    ASSERT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
    if (ok) {
        EXPECT_EQ(value, *c.value) << '"' << c.text << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeNumber,
    testing::Values(
        // decimal, blanks and signs
        NumberCase{"0", 0}, NumberCase{"7", 7}, NumberCase{"00012", 12}, NumberCase{"  42", 42},
        NumberCase{"+3", 3}, NumberCase{"-1", -1}, NumberCase{"-0", 0}, NumberCase{" 9", 9},
        // hexadecimal after a dollar sign, either case, sign in front
        NumberCase{"$E", 14}, NumberCase{"$e", 14}, NumberCase{"$fF", 255}, NumberCase{"-$10", -16},
        NumberCase{"+$A", 10}, NumberCase{"$0000000001", 1},
        // the signed 32-bit range and one past each end
        NumberCase{"2147483647", INT32_MAX}, NumberCase{"-2147483648", INT32_MIN},
        NumberCase{"$7FFFFFFF", INT32_MAX}, NumberCase{"-$80000000", INT32_MIN},
        NumberCase{"2147483648", std::nullopt}, NumberCase{"-2147483649", std::nullopt},
        NumberCase{"$80000000", std::nullopt},
        NumberCase{"99999999999999999999999", std::nullopt},  // must not wrap around
        // nothing, or a sign or dollar alone
        NumberCase{"", std::nullopt}, NumberCase{"   ", std::nullopt},
        NumberCase{"+", std::nullopt}, NumberCase{"-", std::nullopt}, NumberCase{"$", std::nullopt},
        NumberCase{"-$", std::nullopt},
        // anything after, between or instead of the digits
        NumberCase{"7 ", std::nullopt}, NumberCase{"7A", std::nullopt},
        NumberCase{"$G", std::nullopt}, NumberCase{"1.5", std::nullopt},
        NumberCase{"0x10", std::nullopt}, NumberCase{"--1", std::nullopt},
        NumberCase{"+ 1", std::nullopt}, NumberCase{"$-1", std::nullopt},
        NumberCase{"\t5", std::nullopt}, NumberCase{"ab", std::nullopt}));

}  // namespace
