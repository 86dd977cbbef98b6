// The local clock of a Windows host.
#include <windows.h>

#include "host/os/clock.h"

namespace host {

ClockReading ReadClock() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    ClockReading reading;
    reading.year = now.wYear;
    reading.month = now.wMonth;
    reading.day = now.wDay;
    reading.weekday = now.wDayOfWeek;  // 0 is Sunday, as here
    reading.hour = now.wHour;
    reading.minute = now.wMinute;
    reading.second = now.wSecond > 59 ? 59 : now.wSecond;
    reading.hundredths = now.wMilliseconds / 10;
    return reading;
}

}  // namespace host
