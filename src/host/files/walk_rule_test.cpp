#include "host/files/walk_rule.h"

#include <gtest/gtest.h>

namespace {

// Root's may lead anywhere; an account's only to its own.
TEST(WalkRule, AnAccountLeadsOnlyToItsOwn) {
    constexpr uint32_t kBbs = 4242;
    constexpr uint32_t kOther = 65534;
    struct Case {
        uint32_t from;
        uint32_t to;
        bool allowed;
    } const cases[] = {
        {host::kRootOwner, host::kRootOwner, true},
        {host::kRootOwner, kBbs, true},
        {kBbs, kBbs, true},
        {kBbs, host::kRootOwner, false},  // an account's link or directory to root's files
        {kBbs, kOther, false},
        {kOther, kBbs, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::MayStep(c.from, c.to), c.allowed) << c.from << " to " << c.to;
    }
}

}  // namespace
