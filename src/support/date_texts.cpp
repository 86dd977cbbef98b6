/*
 * Builds date and time texts from the clock. Each function takes its own reading, so two texts
 * made one after the other may fall on either side of a second or of midnight.
 */
#include "support/date_texts.h"

#include "host/os/clock.h"
#include "support/colour_writer.h"

namespace date_texts {

const char* const DayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const MonthNames[13] = {"",        "January",  "February", "March",  "April",
                                    "May",     "June",     "July",     "August", "September",
                                    "October", "November", "December"};

namespace {

std::string TwoDigits(int value) {
    std::string digits = colour_writer::IntToText(value);
    return value < 10 ? "0" + digits : digits;
}

}  // namespace

std::string LongDateText() {
    host::ClockReading now = host::ReadClock();
    // Weekday 0 is Sunday and the remainder keeps the index within the seven names. The month is
    // used as it is, 1 to 12, because entry 0 is an empty name.
    return std::string(DayNames[now.weekday % 7]) + " " + MonthNames[now.month] + " " +
           colour_writer::IntToText(now.day) + ", " + colour_writer::IntToText(now.year);
}

std::string ShortDateText() {
    host::ClockReading now = host::ReadClock();
    // The remainder leaves two digits of the year: 2005 gives 5, padded to "05".
    return TwoDigits(now.month) + "/" + TwoDigits(now.day) + "/" + TwoDigits(now.year % 100);
}

std::string TimeText() {
    host::ClockReading now = host::ReadClock();
    return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

}  // namespace date_texts
