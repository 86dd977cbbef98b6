// The run timer: the time of day at the start and at the end of the run.
#pragma once

#include <string>

namespace run_timer {

extern double StartTime;
extern double EndTime;

double SecondsSinceMidnight();
void NoteStartTime();
void NoteEndTime();
// The seconds the run took, three decimals; a run past midnight counts the day it crossed.
std::string ElapsedSecondsText(double start, double end);
// "[> PostPeak was active for N.NNN seconds." and a line end.
void WriteElapsedTimeReport();

}  // namespace run_timer
