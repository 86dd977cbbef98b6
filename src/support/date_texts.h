// The date and time of the clock as the bulletin and the error log print them.
#pragma once

#include <string>

namespace date_texts {

extern const char* const DayNames[7];     // from Sunday
extern const char* const MonthNames[13];  // from 1, January

std::string LongDateText();   // Monday October 10, 1994
std::string ShortDateText();  // 10/10/94
std::string TimeText();       // 09:05:07

}  // namespace date_texts
