/*
 * Writes the screen's bytes with plain write calls and asks the window's size of standard output.
 * Both writers share one loop, which ends when every byte is out or a write fails. The pause
 * relies on signals to wake it early, then checks the break flag to tell a break from a redraw.
 */
#include "host/os/terminal_drawing.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/os/run_codes.h"
#include "host/os/terminal_control.h"

namespace host {

namespace {

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return kDiskWriteError;
        }
        if (n == 0) return kDiskWriteError;
        // A write may take only part: with 4 of 10 bytes taken, the next round sends the other 6.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

}  // namespace

bool OutputIsTerminal() {
    const char* term = std::getenv("TERM");
    bool knownTerminal = term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
    return isatty(STDOUT_FILENO) && knownTerminal;
}

bool TakeTerminalOutput() {
    return true;
}

TerminalSize TerminalWindowSize() {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
        return TerminalSize{window.ws_col, window.ws_row};
    }
    return TerminalSize{80, 24};  // a terminal that does not tell: the usual size
}

bool WindowSizeChanged(TerminalSize) {
    return false;  // SIGWINCH tells
}

int WriteStandardOutput(std::string_view bytes) {
    return WriteAll(STDOUT_FILENO, bytes);
}

int WriteStandardError(std::string_view bytes) {
    return WriteAll(STDERR_FILENO, bytes);
}

bool PauseUntil(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // 2.5 seconds left become 2 and 500,000,000; nanosleep refuses a nanosecond part of a full
    // second or more.
    timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                  static_cast<long>(left.count() % 1'000'000'000)};
    // A sleep that runs out returns 0, hence false; one cut short by a signal gives true unless a
    // break is pending.
    return nanosleep(&wait, nullptr) != 0 && errno == EINTR && !BreakRequested();
}

// Every POSIX terminal takes ANSI sequences (TakeTerminalOutput), so none of these is asked for.
uint16_t ConsolePlainAttribute() {
    return 7;
}

int ScrollConsoleOff() {
    return kDiskWriteError;
}

int DrawConsoleFrame(const ConsoleFrame&) {
    return kDiskWriteError;
}

}  // namespace host
