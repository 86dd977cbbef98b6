#include "support/colour_writer.h"

#include <gtest/gtest.h>

#include "support/console.h"

TEST(IntToText, WritesDecimal) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");
}
