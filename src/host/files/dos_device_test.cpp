/*
 * Runs DosDeviceOf over single components: device names in mixed case and with extensions, beside
 * near misses that must stay ordinary names.
 */
#include "host/files/dos_device.h"

#include <gtest/gtest.h>

namespace {

TEST(DosDeviceNames, AreTheirNamesWithAnyExtensionInAnyCase) {
    using host::DosDevice;
    // COM0 misses the digit range, COM and LPT10 the length of four, NULL and XNUL the whole-stem
    // match; "." and ".." have an empty stem.
    const struct {
        const char* component;
        DosDevice device;
    } cases[] = {
        {"NUL", DosDevice::Null},
        {"nul.asc", DosDevice::Null},
        {"Nul.", DosDevice::Null},
        {"NUL .ASC", DosDevice::Null},
        {"CON", DosDevice::Other},
        {"prn.txt", DosDevice::Other},
        {"AUX", DosDevice::Other},
        {"COM1", DosDevice::Other},
        {"com9.asc", DosDevice::Other},
        {"LPT1.ASC", DosDevice::Other},
        {"LPT9", DosDevice::Other},
        {"COM0", DosDevice::None},
        {"LPT10", DosDevice::None},
        {"COM", DosDevice::None},
        {"NULL", DosDevice::None},
        {"CONFIG.SYS", DosDevice::None},
        {"XNUL", DosDevice::None},
        {"", DosDevice::None},
        {".", DosDevice::None},
        {"..", DosDevice::None},
        {"TOPPOSTS.ASC", DosDevice::None},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports each wrong row.
    for (const auto& c : cases) EXPECT_EQ(host::DosDeviceOf(c.component), c.device) << c.component;
}

}  // namespace
