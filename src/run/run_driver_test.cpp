/*
 * Checks how FirstCommandWord splits and shortens the command tail, with a table of tails and
 * expected words and a separate test for the length limit.
 */
#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WordCase {
    std::string tail;
    std::string word;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in WordCase's namespace.
// PrintToString escapes control characters, which keeps tails such as a tab readable in the
// output.
void PrintTo(const WordCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.tail);
}

class FirstCommandWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(FirstCommandWordTest, TakesTheFirstWord) {
    EXPECT_EQ(run_driver::FirstCommandWord(GetParam().tail), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstCommandWordTest,
    testing::Values(WordCase{"", ""}, WordCase{"   ", ""}, WordCase{" \t\r\n", ""},
                    WordCase{"postpeak.cfg", "postpeak.cfg"},
                    WordCase{"  a.cfg  b.cfg", "a.cfg"},  // further words are ignored
                    WordCase{"\ta.cfg\tb", "a.cfg"},
                    WordCase{"a\x01z", "a"},  // every code up to 32 separates
                    WordCase{"a\x7fz", "a\x7fz"},
                    // bytes above 127 belong to the word, however char is signed
                    WordCase{"\xe9t\xe9.cfg x", "\xe9t\xe9.cfg"},
                    WordCase{"C:\\POD\\PEAK.CFG", "C:\\POD\\PEAK.CFG"}));

// The leading blank shows that the limit counts from the word's start: 301 characters go in and
// 255 come out.
TEST(FirstCommandWord, KeepsAtMost255Characters) {
    EXPECT_EQ(run_driver::FirstCommandWord(" " + std::string(300, 'x')), std::string(255, 'x'));
}

}  // namespace
