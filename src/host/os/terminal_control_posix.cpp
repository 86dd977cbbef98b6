// Signal handlers here call only async-signal-safe functions (write, tcgetattr, tcsetattr,
// tcflush, tcgetpgrp, getpgrp, sigaction, sigprocmask, kill, getpid, _exit, unlink), and read only
// what the main line writes before it lets them run or publishes with a flag.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "host/os/terminal_control.h"  // BreakRequested
#include "host/os/terminal_control.h"
#include "host/os/unfinished_output.h"

namespace host {

namespace {

constexpr int kTerminal = STDOUT_FILENO;  // the terminal the screen is drawn on

volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;
volatile std::sig_atomic_t continueFlag = 0;
volatile std::sig_atomic_t repaintFlag = 0;
volatile std::sig_atomic_t writingFrame = 0;
volatile std::sig_atomic_t terminalRenderer = 0;

// The settings found, taken once; quiet: ours are in force.
termios found{};
volatile std::sig_atomic_t foundTaken = 0;
volatile std::sig_atomic_t quiet = 0;

// Two buffers, so that a handler always reads a complete one while the other is written.
constexpr size_t kLeavingSize = 64;
char leaving[2][kLeavingSize];
volatile std::sig_atomic_t leavingLength[2] = {0, 0};
volatile std::sig_atomic_t leavingIndex = 0;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// Every signal handled here, blocked while any handler runs so that none interrupts another;
// SIGTTOU too, so that a handler's write or termios call from the background never stops the run.
sigset_t HandledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGTTOU}) {
        sigaddset(&set, signal);
    }
    return set;
}

bool InForeground() {
    pid_t group = tcgetpgrp(kTerminal);
    return group != -1 && group == getpgrp();
}

// Callers have SIGTTOU blocked: the foreground test and the call cannot be parted by a move to
// the background that would stop the run.
void Quiet() {
    if (quiet != 0 || !InForeground()) return;
    if (foundTaken == 0) {
        if (tcgetattr(kTerminal, &found) != 0) return;
        foundTaken = 1;
    }
    termios silent = found;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
#ifdef ECHOCTL
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
#endif
    if (tcsetattr(kTerminal, TCSANOW, &silent) == 0) quiet = 1;
}

void Restore() {
    if (quiet == 0) return;
    quiet = 0;
    // From the background the terminal is the shell's now; SIGCONT brings the run back first.
    if (!InForeground()) return;
    tcflush(kTerminal, TCIFLUSH);
    tcsetattr(kTerminal, TCSANOW, &found);
}

void WriteFully(const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(kTerminal, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

// The screen and the settings handed back, from a handler.
void LeaveTerminal() {
    if (terminalRenderer != 0) {
        int index = leavingIndex;
        auto length = static_cast<size_t>(leavingLength[index]);
        if (length > 0) {
            if (writingFrame != 0) WriteFully("\x18", 1);  // CAN: ends a sequence cut short
            WriteFully(leaving[index], length);
        }
    }
    Restore();
}

void Unblock(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void SetDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

extern "C" void OnInterrupt(int) {
    breakFlag = 1;
    repaintFlag = 1;  // the terminal discards output it holds when Ctrl-C is typed
}

extern "C" void OnResize(int) {
    resizeFlag = 1;
}

extern "C" void OnContinue(int) {
    int savedErrno = errno;
    Quiet();
    continueFlag = 1;
    errno = savedErrno;
}

extern "C" void OnStop(int) {
    int savedErrno = errno;
    LeaveTerminal();
    SetDefault(SIGTSTP);
    Unblock(SIGTSTP);
    (void)kill(getpid(), SIGTSTP);  // stops here until SIGCONT
    struct sigaction action {};
    action.sa_handler = OnStop;
    action.sa_mask = HandledSignals();
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
    errno = savedErrno;
}

// Ends the run as the signal's default action would, once nothing of it is left behind.
extern "C" void OnEnd(int signal) {
    LeaveTerminal();
    RemoveUnfinishedOutputNow();
    SetDefault(signal);
    Unblock(signal);
    (void)kill(getpid(), signal);
    _exit(128 + signal);  // not reached: the default action of these ends the process
}

bool IgnoredAtStart(int signal) {
    struct sigaction old {};
    return sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void Install(int signal, void (*handler)(int), bool restart) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = HandledSignals();
    action.sa_flags = restart ? SA_RESTART : 0;
    sigaction(signal, &action, nullptr);
}

// For the main line's changes of the settings: no handler runs in between.
struct BlockedSignals {
    sigset_t before;
    BlockedSignals() {
        sigset_t set = HandledSignals();
        sigprocmask(SIG_BLOCK, &set, &before);
    }
    ~BlockedSignals() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;
};

// A run that ends some other way than through the renderer's end (a unit test's process, say)
// still gets the settings back.
struct RestoreAtExit {
    RestoreAtExit() = default;
    RestoreAtExit(const RestoreAtExit&) = delete;
    RestoreAtExit& operator=(const RestoreAtExit&) = delete;
    ~RestoreAtExit() { RestoreTerminalInput(); }
};
RestoreAtExit restoreAtExit;

}  // namespace

void TakeSignals(bool terminal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    // A file grown past the size limit must end the run as a failed write (101), not kill it.
    sigaction(SIGXFSZ, &ignore, nullptr);
    // Without SA_RESTART: a file operation that waits returns, so that the break is acted on.
    Install(SIGINT, OnInterrupt, false);
    terminalRenderer = terminal ? 1 : 0;
    for (int signal : kEndingSignals) {
        if (!IgnoredAtStart(signal)) Install(signal, OnEnd, false);
    }
    if (!terminal) return;
    if (!IgnoredAtStart(SIGTSTP)) Install(SIGTSTP, OnStop, true);
    Install(SIGCONT, OnContinue, true);
    Install(SIGWINCH, OnResize, true);
}

void QuietTerminalInput() {
    if (quiet != 0) return;
    BlockedSignals blocked;
    Quiet();
}

void RestoreTerminalInput() {
    if (quiet == 0) return;
    BlockedSignals blocked;
    Restore();
}

void SetLeavingBytes(std::string_view bytes) {
    int next = 1 - leavingIndex;
    size_t length = bytes.size() < kLeavingSize ? bytes.size() : 0;
    if (length > 0) std::memcpy(leaving[next], bytes.data(), length);
    leavingLength[next] = static_cast<std::sig_atomic_t>(length);
    leavingIndex = next;
}

void NoteFrameWrite(bool writing) {
    writingFrame = writing ? 1 : 0;
}

bool TakeResizeRequest() {
    if (resizeFlag == 0) return false;
    resizeFlag = 0;
    return true;
}

bool TakeContinueRequest() {
    if (continueFlag == 0) return false;
    continueFlag = 0;
    return true;
}

bool TakeRepaintRequest() {
    if (repaintFlag == 0) return false;
    repaintFlag = 0;
    return true;
}

bool RedrawRequested() {
    return resizeFlag != 0 || continueFlag != 0;
}

bool BreakRequested() {
    return breakFlag != 0;
}

void ClearBreakRequest() {
    breakFlag = 0;
}

}  // namespace host
