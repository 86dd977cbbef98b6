#include "host/os/terminal_drawing.h"

#include <fcntl.h>
#include <poll.h>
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

// The screen's own descriptor on the terminal, non-blocking; standard output, blocking, where the
// terminal could not be opened again.
int screenFd = STDOUT_FILENO;

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return kDiskWriteError;
        }
        if (n == 0) return kDiskWriteError;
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
    // A file description of its own: O_NONBLOCK set on standard output's would be the shell's too,
    // and every program it starts after would find its writes failing.
    const char* name = ttyname(STDOUT_FILENO);
    if (screenFd == STDOUT_FILENO && name != nullptr) {
        int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) screenFd = fd;
    }
    return true;
}

namespace {

// A size from the environment: a whole number of 1 to 9999, else 0.
int SizeFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || text[0] < '1' || text[0] > '9') return 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    return *end == '\0' && value <= 9999 ? static_cast<int>(value) : 0;
}

}  // namespace

TerminalSize TerminalWindowSize() {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
        return TerminalSize{window.ws_col, window.ws_row};
    }
    // A terminal that does not tell (a serial line nobody sized): what the environment says, as
    // curses takes it, else the usual size.
    int columns = SizeFromEnvironment("COLUMNS");
    int rows = SizeFromEnvironment("LINES");
    return TerminalSize{columns > 0 ? columns : 80, rows > 0 ? rows : 24};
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

int OfferTerminalBytes(std::string& bytes) {
    size_t taken = 0;
    while (taken < bytes.size()) {
        ssize_t n = write(screenFd, bytes.data() + taken, bytes.size() - taken);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // full: the rest waits
        bytes.erase(0, taken);
        return kDiskWriteError;
    }
    bytes.erase(0, taken);
    return 0;
}

int FlushTerminalBytes(std::string& bytes) {
    for (;;) {
        if (int code = OfferTerminalBytes(bytes)) return code;
        if (bytes.empty()) return 0;
        pollfd ready{screenFd, POLLOUT, 0};
        if (poll(&ready, 1, -1) < 0 && errno != EINTR) return kDiskWriteError;
    }
}

bool PauseUntil(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                  static_cast<long>(left.count() % 1'000'000'000)};
    return nanosleep(&wait, nullptr) != 0 && errno == EINTR && !BreakRequested();
}

// Every POSIX terminal takes ANSI sequences (TakeTerminalOutput), so none of these is asked for.
uint16_t ConsolePlainAttribute() {
    return 7;
}

int MakeConsoleRoom(int) {
    return kDiskWriteError;
}

int DrawConsoleFrame(const ConsoleFrame&) {
    return kDiskWriteError;
}

}  // namespace host
