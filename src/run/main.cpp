// PostPeak: ranks a P.O.D. BBS's message bases by the posts in its sysop logs and writes the
// bulletin that shows them.
#include <new>
#include <optional>
#include <string>

#include "host/run_codes.h"
#include "host/terminal.h"
#include "run/run_driver.h"
#include "support/console.h"
#include "support/error_reporter.h"
#include "support/exit_hook.h"
#include "support/run_end.h"
#include "support/run_error.h"

namespace {

std::string CommandTail(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

std::string ErrorLine(int code) {
    return "run-time error " + std::to_string(code) + ": " +
           error_reporter::ErrorDescription(code) + ".";
}

}  // namespace

int main(int argc, char** argv) {
    console::SetupConsole();
    error_reporter::InstallErrorReporter();

    std::optional<RunError> failure;
    const char* complaint = nullptr;
    int exitCode = 0;
    try {
        run_driver::RunProgram(CommandTail(argc, argv));
    } catch (const RunError& error) {
        failure = error;
    } catch (const RunStop& stop) {
        exitCode = stop.exitCode;
        complaint = stop.complaint;
    } catch (const std::bad_alloc&) {
        failure = RunError{kHeapOverflow, run_error::SourceFileNumber(__FILE__),
                           static_cast<uint16_t>(__LINE__)};
    }

    bool reportBroken = false;
    try {
        exitCode = exit_hook::RunExitHooks(failure ? &*failure : nullptr, exitCode);
    } catch (const RunStop& stop) {  // a keyboard break while the error is reported
        exitCode = stop.exitCode;
        reportBroken = true;
    }

    int shown = console::FinishConsole();
    bool plain = host::ScreenRenderer() == host::Renderer::Plain;
    if (plain) {
        // Under cron standard output may go nowhere; standard error still tells of a bad end.
        if (failure) {
            std::string line = "PostPeak: " + ErrorLine(failure->code);
            if (!reportBroken && exitCode != (failure->code & 0xFF)) {
                line += " Its report failed with " + ErrorLine(exitCode);
            }
            host::WriteErrorLine(line);
        } else if (complaint != nullptr) {
            host::WriteErrorLine(std::string("PostPeak: ") + complaint);
        }
    }
    if (shown != 0 && exitCode == 0) {
        exitCode = shown;
        if (plain) host::WriteErrorLine("PostPeak: " + ErrorLine(shown));
    }
    return exitCode;
}
