/*
 * Maps signal names to the host's numbers, raises a signal in the program itself and holds a call
 * for up to 20 seconds.
 */
#include <csignal>
#include <ctime>

#include "host/fault_signals.h"

namespace host {

namespace {

struct SignalName {
    int value;
    const char* name;
};
constexpr SignalName kSignals[] = {
    {SIGKILL, "SIGKILL"}, {SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"}, {SIGXFSZ, "SIGXFSZ"}, {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"},
    {SIGUSR1, "SIGUSR1"}, {SIGURG, "SIGURG"},
};

}  // namespace

int FaultSignalNamed(std::string_view name) {
    for (const SignalName& signal : kSignals) {
        if (name == signal.name) return signal.value;
    }
    // No signal has the number 0, so it can mean an unknown name.
    return 0;
}

void RaiseFaultSignal(int signal) {
    (void)std::raise(signal);
}

void HoldFaultedCall() {
    timespec wait{20, 0};
    nanosleep(&wait, nullptr);  // a handled signal ends it early
}

}  // namespace host
