// PostPeak: ranks a P.O.D. BBS's message bases by the posts in its sysop logs and writes the
// bulletin that shows them.
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "host/files/failure_note.h"
#include "host/os/run_codes.h"
#include "host/screen/terminal.h"
#include "run/info_request.h"
#include "run/run_driver.h"
#include "support/console.h"
#include "support/error_reporter.h"
#include "support/exit_hook.h"
#include "support/memory_reserve.h"
#include "support/run_end.h"
#include "support/run_error.h"
#include "support/warnings.h"

namespace {

std::string CommandTail(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

// "run-time error 3: Path not found", and what failed when the host layer noted it for this code:
// ": creating C:\POD\BULL\TOP.ASC (host /srv/dos/c/pod/BULL/TOP.ASC: no directory pod/BULL)".
std::string ErrorLine(int code, const host::FailureNote& note = {}) {
    std::string line =
        "run-time error " + std::to_string(code) + ": " + error_reporter::ErrorDescription(code);
    if (note.code == code && !note.operation.empty()) return line + ": " + host::FailureText(note);
    return line + ".";
}

// --help or --version: the text on standard output, and nothing else of a run.
int ShowInformation(info_request::Request request) {
    std::string text = request == info_request::Request::Help ? info_request::HelpText()
                                                              : info_request::VersionText();
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !written) {
        host::WriteErrorLine("PostPeak: " + ErrorLine(kDiskWriteError) +
                             " Standard output could not be written.");
        return kDiskWriteError;
    }
    return 0;
}

// The run and its ends, as the sysop sees them on the screen and on standard error.
int RunAndReport(const std::string& tail) {
    console::SetupConsole();
    error_reporter::InstallErrorReporter();

    std::optional<RunError> failure;
    host::FailureNote failed;
    const char* complaint = nullptr;
    int exitCode = 0;
    try {
        run_driver::RunProgram(tail);
    } catch (const RunError& error) {
        failure = error;
        failed = host::LastFailure();  // before the report, whose own files may fail too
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

    // Standard error comes after the screen (below it on a terminal): under cron it is what gets
    // mailed when standard output goes nowhere.
    int shown = console::FinishConsole();
    if (failure) {
        std::string line = "PostPeak: " + ErrorLine(failure->code, failed);
        // Said whatever its code: a report that failed as the run did (no descriptor free for
        // either) has left no entry either.
        if (!reportBroken && error_reporter::ReportFailed()) {
            line += " Its report failed with " + ErrorLine(exitCode, host::LastFailure());
        }
        host::WriteErrorLine(line);
    } else if (complaint != nullptr && host::ScreenRenderer() == host::Renderer::Plain) {
        // On a terminal the screen shows the complaint already, as its last line.
        host::WriteErrorLine(std::string("PostPeak: ") + complaint);
    }
    if (shown != 0 && exitCode == 0) {
        exitCode = shown;
        host::WriteErrorLine("PostPeak: " + ErrorLine(shown) +
                             " The screen could not be written to standard output.");
    }
    if (exitCode == 0) {
        for (const std::string& warning : warnings::Noted()) {
            host::WriteErrorLine("PostPeak: warning: " + warning);
        }
        if (warnings::LeftOut() > 0) {
            host::WriteErrorLine("PostPeak: warning: " + std::to_string(warnings::LeftOut()) +
                                 " more warnings left out");
        }
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    memory_reserve::SetAside();
    try {
        std::string tail = CommandTail(argc, argv);
        info_request::Request request = info_request::RequestOf(tail);
        if (request != info_request::Request::None) return ShowInformation(request);
        return RunAndReport(tail);
    } catch (const std::bad_alloc&) {
        // Out of memory where no report could be made: at the start, or in the last lines.
        try {
            host::WriteErrorLine("PostPeak: " + ErrorLine(kHeapOverflow));
        } catch (const std::bad_alloc&) {
        }
        return kHeapOverflow;
    }
}
