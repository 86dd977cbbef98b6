/*
 * Every clock read returns one stored reading, which stays put until a test replaces it.
 */
#include "support/fixed_clock.h"

namespace {

host::ClockReading fixedReading{1994, 10, 10, 1, 9, 5, 7, 0};

}  // namespace

void SetFixedClock(const host::ClockReading& reading) {
    fixedReading = reading;
}

namespace host {

ClockReading ReadClock() {
    return fixedReading;
}

}  // namespace host
