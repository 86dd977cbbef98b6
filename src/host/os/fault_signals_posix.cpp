// The fault switch's signals on a POSIX host: the real ones, raised in the process itself.
#include <algorithm>
#include <csignal>
#include <ctime>
#include <iterator>

#include "host/os/fault_signals.h"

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
    const auto* found = std::find_if(std::begin(kSignals), std::end(kSignals),
                                     [&](const SignalName& signal) { return name == signal.name; });
    return found == std::end(kSignals) ? 0 : found->value;
}

void RaiseFaultSignal(int signal) {
    (void)std::raise(signal);
}

void HoldFaultedCall() {
    timespec wait{20, 0};
    nanosleep(&wait, nullptr);  // a handled signal ends it early
}

}  // namespace host
