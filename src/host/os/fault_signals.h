// The signals that the fault switch (fault_injection.cpp) raises in place of a file operation,
// as the host has them: POSIX's own (fault_signals_posix.cpp), or on Windows, which has no
// signals between processes, what stands for each there (fault_signals_win32.cpp): SIGKILL is
// TerminateProcess with the exit code 137 that a shell gives a killed run, SIGINT a Ctrl-C at the
// console, SIGTERM, SIGHUP and SIGQUIT the console window closed, and the signals a process lives
// through by default (SIGURG, SIGXFSZ, which the program ignores) nothing at all.
#pragma once

#include <span>

namespace host {

struct FaultSignal {
    int value;
    const char* name;  // "SIGKILL", "SIGINT", ...
};
// The signals the host has, by name.
std::span<const FaultSignal> FaultSignals();
// Raises it, and returns when the process lives on.
void RaiseFaultSignal(int signal);

// The wait of a "hold" fault: up to 20 seconds, ended early by a handled signal or a keyboard
// break.
void HoldFaultedCall();

}  // namespace host
