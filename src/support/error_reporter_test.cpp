/*
 * Checks the three functions that turn numbers into the report's texts: the error's type, its
 * description and the hexadecimal word. Each has a case struct, a PrintTo for it, an empty fixture
 * that carries the parameter type, and one test body run once for every listed case. The hook, the
 * screen notice and the log entry are not exercised here.
 */
#include "support/error_reporter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The code is an int like the function's parameter, while RunError holds 16 bits; the cases below
// therefore run from -32768 to 32767, the ends of what a RunError can carry.
struct TypeCase {
    int code;
    std::string type;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TypeCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.code;
}

// The fixture's name ties the test body to its list of cases; both macros below must use the same
// one.
class ErrorType : public testing::TestWithParam<TypeCase> {};

TEST_P(ErrorType, ChosenByRange) {
    EXPECT_EQ(error_reporter::ErrorTypeText(GetParam().code), GetParam().type) << GetParam().code;
}

// The boundaries sit one below the round hundreds.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorType,
                         testing::Values(TypeCase{-32768, "DOS error"}, TypeCase{-1, "DOS error"},
                                         TypeCase{0, "DOS error"}, TypeCase{2, "DOS error"},
                                         TypeCase{98, "DOS error"}, TypeCase{99, "I/O error"},
                                         TypeCase{100, "I/O error"}, TypeCase{148, "I/O error"},
                                         TypeCase{149, "Critical error"},
                                         TypeCase{150, "Critical error"},
                                         TypeCase{198, "Critical error"},
                                         TypeCase{199, "Fatal error"}, TypeCase{200, "Fatal error"},
                                         TypeCase{32767, "Fatal error"}));

struct DescriptionCase {
    int code;
    std::string description;
};

void PrintTo(const DescriptionCase& c, std::ostream* os) {
    *os << c.code;
}

class ErrorDescriptionTest : public testing::TestWithParam<DescriptionCase> {};

TEST_P(ErrorDescriptionTest, FromTheTable) {
    EXPECT_EQ(error_reporter::ErrorDescription(GetParam().code), GetParam().description)
        << GetParam().code;
}

// The codes are written as plain numbers, so these cases also pin the values of the constants used
// in the table. They include the first and last code of each group, such as 150 and 162.
INSTANTIATE_TEST_SUITE_P(Known, ErrorDescriptionTest,
                         testing::Values(DescriptionCase{1, "Invalid function number"},
                                         DescriptionCase{2, "File not found"},
                                         DescriptionCase{3, "Path not found"},
                                         DescriptionCase{4, "Too many open files"},
                                         DescriptionCase{5, "File access denied"},
                                         DescriptionCase{18, "No more files"},
                                         DescriptionCase{100, "Disk read error"},
                                         DescriptionCase{101, "Disk write error"},
                                         DescriptionCase{106, "Invalid numeric format"},
                                         DescriptionCase{150, "Disk is write-protected"},
                                         DescriptionCase{155, "Bad drive request structure length"},
                                         DescriptionCase{162, "Hardware failure"},
                                         DescriptionCase{200, "Division by zero"},
                                         DescriptionCase{207, "Invalid floating-point operation"},
                                         DescriptionCase{216, "General protection fault"}));

// Codes between and around the table's groups.
INSTANTIATE_TEST_SUITE_P(
    Unknown, ErrorDescriptionTest,
    testing::Values(DescriptionCase{0, "Unknown error"}, DescriptionCase{-2, "Unknown error"},
                    DescriptionCase{7, "Unknown error"}, DescriptionCase{19, "Unknown error"},
                    DescriptionCase{99, "Unknown error"}, DescriptionCase{107, "Unknown error"},
                    DescriptionCase{149, "Unknown error"}, DescriptionCase{163, "Unknown error"},
                    DescriptionCase{199, "Unknown error"}, DescriptionCase{217, "Unknown error"},
                    DescriptionCase{255, "Unknown error"}));

struct HexCase {
    uint16_t value;
    std::string text;
};

// A uint16_t is streamed as a decimal number, so a failure for 0xABCD names the case 43981.
void PrintTo(const HexCase& c, std::ostream* os) {
    *os << c.value;
}

class HexWordTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexWordTest, FourDigitsLeadingZerosKept) {
    EXPECT_EQ(error_reporter::HexWord(GetParam().value), GetParam().text);
}

// Covers padding (10 gives 000A), zeros on the right that must survive (4096 gives 1000), mixed
// digits (421 is 1 * 256 + 10 * 16 + 5, so 01A5) and both ends of the 16-bit range.
INSTANTIATE_TEST_SUITE_P(Cases, HexWordTest,
                         testing::Values(HexCase{0, "0000"}, HexCase{10, "000A"},
                                         HexCase{255, "00FF"}, HexCase{421, "01A5"},
                                         HexCase{4096, "1000"}, HexCase{0xABCD, "ABCD"},
                                         HexCase{65535, "FFFF"}));

}  // namespace
