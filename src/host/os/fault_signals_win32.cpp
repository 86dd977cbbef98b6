#include <windows.h>

#include <algorithm>
#include <csignal>
#include <iterator>

#include "host/os/fault_signals.h"
#include "host/os/terminal_control.h"  // BreakRequested
#include "host/os/win32_console.h"

namespace host {

namespace {

// POSIX's numbers, so that a test reads them alike; the C runtime has only a few of them.
enum : int {
    kHangUp = 1,
    kInterrupt = 2,
    kQuit = 3,
    kAbort = 6,
    kKill = 9,
    kSegmentationFault = 11,
    kTerminate = 15,
    kUrgent = 23,
    kFileSizeLimit = 25,
};

constexpr FaultSignal kSignals[] = {
    {kKill, "SIGKILL"},  {kInterrupt, "SIGINT"}, {kTerminate, "SIGTERM"},
    {kHangUp, "SIGHUP"}, {kQuit, "SIGQUIT"},     {kFileSizeLimit, "SIGXFSZ"},
    {kUrgent, "SIGURG"}, {kAbort, "SIGABRT"},    {kSegmentationFault, "SIGSEGV"},
};

// What a shell reports for a run that SIGKILL ended: 128 and the signal.
constexpr UINT kKilledExitCode = 128 + kKill;

}  // namespace

std::span<const FaultSignal> FaultSignals() {
    return kSignals;
}

void RaiseFaultSignal(int signal) {
    switch (signal) {
        case kKill:  // nothing of the process runs on: no handler, no clean-up, as on POSIX
            TerminateProcess(GetCurrentProcess(), kKilledExitCode);
            break;
        case kInterrupt:
            win32::ActOnConsoleEvent(CTRL_C_EVENT);
            break;
        case kTerminate:
        case kHangUp:
        case kQuit:
            win32::ActOnConsoleEvent(CTRL_CLOSE_EVENT);
            break;
        case kAbort:
            (void)std::raise(SIGABRT);
            break;
        case kSegmentationFault:
            (void)std::raise(SIGSEGV);
            break;
        default:  // a signal that a process lives through
            break;
    }
}

void HoldFaultedCall() {
    for (int waited = 0; waited < 20'000 && !BreakRequested(); waited += 50) Sleep(50);
}

}  // namespace host
