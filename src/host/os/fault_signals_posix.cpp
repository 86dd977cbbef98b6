// The fault switch's signals on a POSIX host: the real ones, raised in the process itself.
#include <csignal>
#include <ctime>

#include "host/os/fault_signals.h"

namespace host {

namespace {

constexpr FaultSignal kSignals[] = {
    {SIGKILL, "SIGKILL"}, {SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"}, {SIGXFSZ, "SIGXFSZ"}, {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"},
    {SIGUSR1, "SIGUSR1"}, {SIGURG, "SIGURG"},
};

}  // namespace

std::span<const FaultSignal> FaultSignals() {
    return kSignals;
}

void RaiseFaultSignal(int signal) {
    (void)std::raise(signal);
}

void HoldFaultedCall() {
    timespec wait{20, 0};
    nanosleep(&wait, nullptr);  // a handled signal ends it early
}

}  // namespace host
