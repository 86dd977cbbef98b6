/*
 * Takes the time of day at two moments, keeps both in globals as seconds since midnight, and
 * writes the difference to the console. Both notes have to be taken before the report, the start
 * first.
 */
#include "run/run_timer.h"

#include <charconv>

#include "host/os/clock.h"
#include "support/colour_writer.h"
#include "support/console.h"

namespace run_timer {

double StartTime = 0;
double EndTime = 0;

double SecondsSinceMidnight() {
    host::ClockReading now = host::ReadClock();
    double seconds = now.hour * 3600.0;
    seconds += now.minute * 60.0;
    seconds += now.second;
    seconds += now.hundredths / 100.0;
    return seconds;
}

void NoteStartTime() {
    StartTime = SecondsSinceMidnight();
}
void NoteEndTime() {
    EndTime = SecondsSinceMidnight();
}

std::string ElapsedSecondsText(double start, double end) {
    double elapsed = end - start;
    // The readings carry no date, so a negative difference means midnight passed: 0.5 - 86399.99
    // is -86399.49, and a day added gives 0.51.
    if (elapsed < 0) elapsed += 86400.0;
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, elapsed, std::chars_format::fixed, 3);
    return std::string(text, written.ptr);
}

void WriteElapsedTimeReport() {
    console::WriteText("[> PostPeak was active for " + ElapsedSecondsText(StartTime, EndTime) +
                       " seconds.");
    colour_writer::NewLine();
}

}  // namespace run_timer
