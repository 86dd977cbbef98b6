// The host's local clock. The program reads it only through ReadClock, so that unit tests can link
// a fixed clock in its place.
#pragma once

namespace host {

struct ClockReading {
    int year = 0;
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    int weekday = 0;  // 0 Sunday - 6 Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

ClockReading ReadClock();

}  // namespace host
