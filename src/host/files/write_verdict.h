// Whether the run could write the bulletin and RUNERROR.LOG where the configuration and the
// working directory put them, judged by the rules of the run's own writing and without writing
// anything: the check of a configuration asks these, one function per question.
#pragma once

#include <string>

namespace host {

struct WriteVerdict {
    int code = 0;      // 0, or the run-time error that a run would end with there
    std::string text;  // what the run would do there, or why it would be refused
};

// The bulletin at a DOS path (replaced_output.h). While it judges, it holds as many descriptors as
// the writing would, so that a limit on open files refuses it where it would refuse the run.
WriteVerdict JudgeBulletinTarget(const std::string& dosPath);
// The same judgement with those descriptors kept until LetGoOfBulletinTarget, so that what the
// run opens while it writes the bulletin (the board file, again) is opened under the same load.
WriteVerdict HoldBulletinTarget(const std::string& dosPath);
void LetGoOfBulletinTarget();
// RUNERROR.LOG at a DOS path (log_append.h).
WriteVerdict JudgeErrorLogTarget(const std::string& dosPath);

}  // namespace host
