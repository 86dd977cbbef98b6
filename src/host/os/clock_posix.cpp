// The local clock of a POSIX host.
#include <ctime>

#include "host/os/clock.h"

namespace host {

ClockReading ReadClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    ClockReading reading;
    reading.year = local.tm_year + 1900;
    reading.month = local.tm_mon + 1;
    reading.day = local.tm_mday;
    reading.weekday = local.tm_wday;
    reading.hour = local.tm_hour;
    reading.minute = local.tm_min;
    reading.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    reading.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    return reading;
}

}  // namespace host
