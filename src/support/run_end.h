// The ends of a run that are no failure: the usage screen, the rejected log range and the keyboard
// break. They leave the run through main like a RunError, but the error reporter lets them pass.
#pragma once

struct RunStop {
    int exitCode = 0;
    const char* complaint = nullptr;  // for standard error in plain mode, when the end is bad news
};

namespace run_end {

[[noreturn]] inline void StopRun(int exitCode, const char* complaint = nullptr) {
    throw RunStop{exitCode, complaint};
}

}  // namespace run_end
