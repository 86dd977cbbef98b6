/*
 * Runs the program on a pseudo-terminal under a small forked job-control shell, so that a test can
 * type, resize, signal, stop and resume it. The shell reports the program's start, stops and end
 * through one pipe and waits on another to be told to resume. Pump moves terminal bytes into
 * segments_ and shell reports into the session's state; the waiting methods call it in a loop,
 * which also keeps the terminal drained. A segment holds the bytes read at one terminal size, and
 * Show replays the segments in order through a Python emulator to get the final screen.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace pty_session {

namespace {

// A full path, because execve does not search PATH.
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kPatience = 20000;  // milliseconds for anything a run is waited for

// What the shell tells the test, one record at a time through a pipe.
struct Event {
    char kind;  // 'P' the program's process id, 'S' it stopped, 'E' it ended (its wait status)
    int value;
};

// A record is far smaller than a pipe's atomic write limit, so the reader gets it whole or not at
// all.
void Send(int fd, char kind, int value) {
    Event event{kind, value};
    (void)!write(fd, &event, sizeof event);
}

void WriteText(int fd, const std::string& text) {
    (void)!write(fd, text.data(), text.size());
}

void SetSize(int fd, Size size) {
    winsize window{};
    window.ws_col = static_cast<unsigned short>(size.columns);
    window.ws_row = static_cast<unsigned short>(size.rows);
    if (ioctl(fd, TIOCSWINSZ, &window) != 0) throw std::runtime_error("TIOCSWINSZ failed");
}

// The job-control shell, in the forked child: a session of its own with the terminal as its
// controlling one; the program in a process group of its own, given the terminal unless it
// runs in the background; a stop is reported and the terminal taken back until the test says
// "fg". Only async-signal-safe calls up to the exec, as after any fork.
[[noreturn]] void RunShell(const Options& options, const char* slaveName, int events, int commands,
                           char* const* argv, char* const* envp, const char* out, const char* err) {
    // A new session has no controlling terminal yet, which TIOCSCTTY needs in order to give it
    // this one.
    setsid();
    int tty = open(slaveName, O_RDWR);
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(120);
    signal(SIGTTOU, SIG_IGN);  // as a shell does, to hand the terminal about
    signal(SIGTTIN, SIG_IGN);
    signal(SIGTSTP, SIG_IGN);
    WriteText(tty, options.earlier);
    pid_t program = fork();
    if (program == 0) {
        // Both the program and the shell set the process group and the foreground, so it does not
        // matter which of them runs first after the fork.
        setpgid(0, 0);
        if (!options.background) tcsetpgrp(tty, getpgrp());
        // Ignored signals stay ignored across execve, so the defaults are put back for the program
        // to be stoppable. This comes after tcsetpgrp, which would stop a caller in a background
        // group if SIGTTOU were not ignored.
        signal(SIGTTOU, SIG_DFL);
        signal(SIGTTIN, SIG_DFL);
        signal(SIGTSTP, SIG_DFL);
        rlimit noCore{0, 0};  // SIGQUIT's default action would dump one
        setrlimit(RLIMIT_CORE, &noCore);
        dup2(tty, 0);
        if (options.outputToFiles) {
            int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
            dup2(e, 2);
        } else {
            dup2(tty, 1);
            dup2(tty, 2);
        }
        // Drops the inherited pipe ends as well: a copy of the commands' writing end held here
        // would keep the shell from seeing the end of that pipe.
        for (int fd = 3; fd < 256; ++fd) close(fd);
        if (!options.run.workingDirectory.empty() &&
            chdir(options.run.workingDirectory.c_str()) != 0) {
            _exit(126);
        }
        execve(argv[0], argv, envp);
        _exit(127);
    }
    setpgid(program, program);
    if (!options.background) tcsetpgrp(tty, program);
    Send(events, 'P', program);
    for (;;) {
        int status = 0;
        // WUNTRACED makes waitpid return for a stop too, not just for the end.
        if (waitpid(program, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            _exit(121);
        }
        if (WIFSTOPPED(status)) {
            // The shell is in the background at this point, and can take the terminal back because
            // it ignores SIGTTOU.
            tcsetpgrp(tty, getpgrp());
            WriteText(tty, "\r\n[1]+  Stopped                 postpeak postpeak.cfg\r\n$ fg\r\n");
            Send(events, 'S', WSTOPSIG(status));
            char command = 0;
            // Blocks until Resume writes a byte, whatever its value. When the session closes its
            // end instead, read returns 0 and the stopped program is killed, so the next waitpid
            // reports its end.
            if (read(commands, &command, 1) != 1) kill(program, SIGKILL);
            if (!options.background) tcsetpgrp(tty, program);
            // The terminal is handed over before SIGCONT, so a foreground program already owns it
            // when it wakes. The negative number signals the program's whole group.
            kill(-program, SIGCONT);
            continue;
        }
        Send(events, 'E', status);
        _exit(0);
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// Empty when the emulator can be used, otherwise the reason for a test to give; it finds out by
// running the import itself.
std::string WhyNoEmulator() {
    program_run::Outcome probe =
        program_run::Run({.arguments = {"-c", "import pyte"}, .binary = kPython});
    if (probe.exitCode == 0) return "";
    return std::string(kPython) + " cannot import pyte (Debian: python3-pyte), so there is no " +
           "VT emulator to show the terminal on";
}

Session::Session(const Options& options) {
    faultLog_ = dir_ / "operations";
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    std::string slaveName = ptsname(master_);
    // The test keeps its own slave descriptor open, so the master stays readable and the modes and
    // input queue can be examined even after the program has ended. O_NOCTTY keeps the terminal
    // from becoming the test's own.
    slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) throw std::runtime_error("cannot open " + slaveName);
    SetSize(master_, options.unsized ? Size{0, 0} : options.size);
    // ReadTerminal reads until nothing is left, so the master must not block.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Records options.size even when the terminal is told 0 by 0, since the replay needs real
    // dimensions.
    segments_.push_back({options.size, ""});
    readRate_ = options.readBytesPerSecond;
    // Typed at a terminal whose settings are still the shell's: echoed, and queued for reading.
    WriteText(master_, options.typedAhead);

    // Taken before the fork, so these are the modes the program finds, for comparison with those
    // it leaves.
    before_ = Modes();

    program_run::Options run = options.run;
    run.environment["POSTPEAK_FAULT_LOG"] = faultLog_;
    std::vector<std::string> envText;
    // The test's own TERM is dropped; with a null options.term the program has none at all.
    for (std::string& text : program_run::Environment(run)) {
        if (text.rfind("TERM=", 0) != 0) envText.push_back(text);
    }
    if (options.term != nullptr) envText.push_back(std::string("TERM=") + options.term);
    std::vector<char*> envp;
    // envp and argv point into envText and argText, which must not change before the fork. Both
    // are built here because the child should not allocate.
    for (std::string& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program_run::Program(run)};
    argText.insert(argText.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argText) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::string out = dir_ / "stdout";
    std::string err = dir_ / "stderr";

    int eventPipe[2], commandPipe[2];
    if (pipe(eventPipe) != 0 || pipe(commandPipe) != 0) throw std::runtime_error("pipe failed");
    shell_ = fork();
    if (shell_ < 0) throw std::runtime_error("fork failed");
    if (shell_ == 0) {
        close(master_);
        close(slave_);
        close(eventPipe[0]);
        close(commandPipe[1]);
        RunShell(options, slaveName.c_str(), eventPipe[1], commandPipe[0], argv.data(), envp.data(),
                 out.c_str(), err.c_str());
    }
    // With the parent's copies closed, the end of the shell shows as a hang-up on events_.
    close(eventPipe[1]);
    close(commandPipe[0]);
    events_ = eventPipe[0];
    commands_ = commandPipe[1];
    if (!PumpUntil('P', kPatience)) throw std::runtime_error("the shell did not start the program");
}

// Killing the program and closing commands_ frees the shell from either of its waits, in waitpid
// or in read. It then gets five seconds to exit, with the terminal drained meanwhile, before it is
// killed too.
Session::~Session() {
    if (program_ > 0 && !ended_) kill(program_, SIGKILL);
    if (commands_ >= 0) close(commands_);
    if (shell_ > 0) {
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(shell_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(shell_, SIGKILL);
                waitpid(shell_, &status, 0);
                break;
            }
            Pump(10);
        }
    }
    for (int fd : {events_, slave_, master_}) {
        if (fd >= 0) close(fd);
    }
}

// Appends what the terminal holds to the current segment. With a read rate set, elapsed time earns
// an allowance of bytes that reads use up; once the program has ended the limit is lifted, so the
// rest comes at once.
void Session::ReadTerminal() {
    auto now = std::chrono::steady_clock::now();
    allowance_ += readRate_ * std::chrono::duration<double>(now - lastRead_).count();
    // At 1000 bytes a second the cap is 101 bytes. The added 1 matters for slow rates: at 5 it
    // makes the cap 1.5, enough for one whole byte, where 0.5 would be cut to 0 for ever.
    allowance_ = std::min(allowance_, readRate_ / 10.0 + 1);  // no bursts after an idle spell
    lastRead_ = now;
    char buffer[65536];
    for (;;) {
        size_t want = sizeof buffer;
        if (readRate_ > 0 && !ended_) want = std::min(want, static_cast<size_t>(allowance_));
        if (want == 0) break;
        ssize_t n = read(master_, buffer, want);
        if (n <= 0) break;
        segments_.back().bytes.append(buffer, static_cast<size_t>(n));
        if (readRate_ > 0) allowance_ -= static_cast<double>(n);
    }
}

// One step of every wait: sleeps until something arrives or the time is up, reads the terminal,
// then takes at most one event.
void Session::Pump(int milliseconds) {
    // A slow reader wakes for the shell's events alone, and reads what its rate allows by then.
    bool slow = readRate_ > 0 && !ended_;
    pollfd fds[2] = {{events_, POLLIN, 0}, {master_, POLLIN, 0}};
    // Unread bytes would make poll return at once, so a slow reader leaves the master out rather
    // than spin.
    int ready = poll(fds, slow ? 1 : 2, milliseconds);
    ReadTerminal();
    if (ready <= 0 || (fds[0].revents & (POLLIN | POLLHUP)) == 0) return;
    Event event{};
    if (read(events_, &event, sizeof event) == sizeof event) {
        if (event.kind == 'P') program_ = event.value;
        if (event.kind == 'E') {
            ended_ = true;
            status_ = event.value;
        }
        eventsSeen_.push_back(event.kind);
    }
}

// Looks through the events already seen before it checks the time, and removes the one it finds.
// Events of other kinds stay for later calls, so a stop that came early is not lost.
bool Session::PumpUntil(char event, int milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        for (auto it = eventsSeen_.begin(); it != eventsSeen_.end(); ++it) {
            if (*it == event) {
                eventsSeen_.erase(it);
                return true;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        Pump(5);
    }
}

// Looks for a log line that starts with the operation and a space: "write" matches "write 3" but
// not "rewrite 3". The whole log counts, including lines from before the call. False when the
// program ends first or time runs out.
bool Session::WaitFor(const std::string& operation) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
    while (std::chrono::steady_clock::now() < deadline && !ended_) {
        std::string log = fixture::FileExists(faultLog_) ? fixture::ReadFile(faultLog_) : "";
        if (log.rfind(operation + " ", 0) == 0 || log.find("\n" + operation + " ") != log.npos) {
            Pump(20);  // what it wrote before
            return true;
        }
        Pump(5);
    }
    return false;
}

// Searches everything read since the start, so text shown before the call matches too.
bool Session::WaitForOutput(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Output().find(text) != std::string::npos) return true;
        Pump(5);
    }
    return false;
}

// Goes through the terminal's line handling as real keys do: while its signal keys are enabled,
// "\x03" raises SIGINT instead of being read.
void Session::Type(const std::string& keys) {
    WriteText(master_, keys);
}

void Session::Resize(Size size) {
    // The order matters: bytes written at the old size are collected first, and the new segment
    // exists before the size changes, so the redraw that follows lands in it.
    Pump(20);
    segments_.push_back({size, ""});
    SetSize(master_, size);
}

void Session::Signal(int signal) {
    kill(program_, signal);
}

bool Session::WaitForStop() {
    return PumpUntil('S', kPatience);
}

// Send one for each stop: a spare byte would stay in the pipe and resume the next stop at once.
void Session::Resume() {
    WriteText(commands_, "f");
}

Ending Session::WaitForEnd() {
    Ending ending;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
    while (!ended_ && std::chrono::steady_clock::now() < deadline) {
        if (PumpUntil('S', 0)) {  // a stop nobody asked for: it would wait for ever
            ending.stopped = true;
            kill(program_, SIGKILL);
            // The shell is blocked reading commands_ and must be released to collect the killed
            // program and report its end.
            Resume();
        }
        Pump(5);
    }
    if (!ended_) {
        kill(program_, SIGKILL);
        return ending;
    }
    // ended_ is set by now, so a slow reader's limit no longer applies and the last output is read
    // in full.
    Pump(20);
    Pump(0);
    if (WIFEXITED(status_)) ending.exitCode = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) ending.signal = WTERMSIG(status_);
    return ending;
}

termios Session::Modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
}

int Session::UnreadInput() const {
    int count = 0;
    ioctl(slave_, FIONREAD, &count);
    return count;
}

std::string Session::TakeInput() {
    std::string typed;
    int flags = fcntl(slave_, F_GETFL);
    // The flag belongs to the open file, and slave_ was opened separately from the shell's
    // terminal, so the program's reads are not affected.
    fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(slave_, buffer, sizeof buffer)) > 0;) {
        typed.append(buffer, static_cast<size_t>(n));
    }
    fcntl(slave_, F_SETFL, flags);
    return typed;
}

Screen Session::Show(const std::string& encoding) {
    Pump(0);
    std::vector<std::string> arguments{POSTPEAK_SOURCE_DIR "/tests/support/vt_screen.py", encoding};
    for (size_t i = 0; i < segments_.size(); ++i) {
        std::string path = dir_ / ("segment" + std::to_string(i));
        fixture::WriteFile(path, segments_[i].bytes);
        // Gives arguments such as "80x25:" followed by the path of segment0.
        arguments.push_back(std::to_string(segments_[i].size.columns) + "x" +
                            std::to_string(segments_[i].size.rows) + ":" + path);
    }
    program_run::Outcome shown = program_run::Run({.arguments = arguments,
                                                   .environment = {{"PYTHONIOENCODING", "utf-8"}},
                                                   .binary = kPython});
    if (shown.exitCode != 0) throw std::runtime_error("vt_screen.py failed: " + shown.errors);
    Screen screen;
    std::vector<std::string> lines = Lines(shown.output);
    size_t at = 0;
    auto next = [&]() -> std::string { return at < lines.size() ? lines[at++] : std::string(); };
    std::istringstream cursor(next());
    std::string word;
    cursor >> word >> screen.cursorRow >> screen.cursorColumn;
    screen.cursorShown = next() == "cursor shown";
    screen.attributesReset = next() == "attributes default";
    // "history 3" with its first 8 characters cut leaves "3", the number of lines to take next.
    int count = std::atoi(next().substr(std::strlen("history ")).c_str());
    for (int i = 0; i < count; ++i) screen.history.push_back(next());
    count = std::atoi(next().substr(std::strlen("screen ")).c_str());
    for (int i = 0; i < count; ++i) screen.rows.push_back(next());
    next();  // "colours"
    // Reuses the screen's count, as there is one line of colours for each row.
    for (int i = 0; i < count; ++i) screen.colours.push_back(next());
    return screen;
}

// Joins what has been read so far without pumping, so newer output may still be waiting in the
// terminal.
std::string Session::Output() const {
    std::string all;
    for (const Segment& segment : segments_) all += segment.bytes;
    return all;
}

// Written when the session was started with outputToFiles; otherwise standard output goes to the
// terminal.
std::string Session::FileOutput() const {
    return fixture::ReadFile(dir_ / "stdout");
}

std::string Session::FileErrors() const {
    return fixture::ReadFile(dir_ / "stderr");
}

}  // namespace pty_session
