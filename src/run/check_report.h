// The check of a configuration (postpeak --check CONFIG): what a run would read and do, in lines
// that a sysop can act on, from what the run's steps left behind.
#pragma once

#include <string>

namespace check_report {

// After each node's scan, before the advance to the next node: the node's files and logs.
void NoteNode();

// Once the steps have passed: whether the bulletin and RUNERROR.LOG could be written, and the
// warning of an empty bulletin as a run would give it. Returns 0, or the code a run would end
// with when the host would refuse the bulletin.
int JudgeWrites();
// Whether the bulletin and RUNERROR.LOG could be written where the settings put them, alone: for a
// check whose steps failed once the configuration was read. Judged once: a second call keeps the
// first verdicts.
void JudgeTargets();

// The report. failureLine is the failure as standard error would tell it ("run-time error 3:
// ..."), or empty; exitCode the code a run would end with.
std::string ReportText(const std::string& failureLine, int exitCode);

}  // namespace check_report
