// Runs the built program on a pseudo-terminal of a chosen size, started by a small job-control
// shell of the test's own (its group in the terminal's foreground, or in the background as with
// "&"), and shows what a terminal would display through the pyte VT emulator. The test can type
// at it, resize it, signal it, stop and continue it, and read the terminal's settings.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/program_run.h"

namespace pty_session {

struct Size {
    int columns = 80;
    int rows = 25;
};

struct Options {
    // The program, its working directory, arguments and environment (the locale as program_run
    // sets it). The session sets POSTPEAK_FAULT_LOG for WaitFor.
    program_run::Options run;
    const char* term = "xterm";  // TERM; nullptr: not set at all
    Size size;
    bool background = false;     // started as "postpeak CFG &" is
    bool outputToFiles = false;  // standard output and error to files, as in "postpeak CFG >F"
    std::string earlier = "$ ls\r\nEARLIER OUTPUT\r\n$ postpeak postpeak.cfg\r\n";  // shown before
    std::string typedAhead;  // keys typed before the program starts, while the shell still echoes
    // The terminal's reader takes at most this many bytes a second, as on a slow line; 0: all
    // at once. Once the run has ended the rest is read at once.
    int readBytesPerSecond = 0;
    bool unsized = false;  // the terminal reports a size of 0x0; the emulator shows size
};

struct Ending {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;
    bool stopped = false;  // it stopped without being asked to (and was killed)
};

// What the terminal displays, as pyte has it.
struct Screen {
    std::vector<std::string> rows;     // trailing blanks dropped, in the character set's bytes
    std::vector<std::string> colours;  // a letter a cell: k r g y b m c w, capital when bright,
                                       // "." for the terminal's default; trailing dots dropped
    std::vector<std::string> history;  // rows scrolled off the top, oldest first
    int cursorRow = 0;                 // from 1
    int cursorColumn = 0;
    bool cursorShown = false;
    bool attributesReset = false;  // the terminal would write the next text in its own colours
};

// Whether the VT emulator can run here; when not, why (for GTEST_SKIP).
std::string WhyNoEmulator();

class Session {
  public:
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Waits until the run has reached a file operation (as the fault switch names it, "read 30",
    // "flush 1"); with a hold fault there, it waits at that point.
    bool WaitFor(const std::string& operation);
    // Waits until the terminal has received text (after the earlier output).
    bool WaitForOutput(const std::string& text);
    void Type(const std::string& keys);
    void Resize(Size size);  // the terminal sends SIGWINCH to its foreground group
    void Signal(int signal);
    // Job control: waits until the run has stopped and the shell has the terminal back; then
    // brings it to the foreground again and continues it, as "fg" does.
    bool WaitForStop();
    void Resume();
    Ending WaitForEnd();

    termios Modes() const;                           // the terminal's settings now
    termios ModesBefore() const { return before_; }  // and before the program started
    int UnreadInput() const;                         // bytes typed that nobody has read
    std::string TakeInput();                         // and what they are, read as the shell would
    Screen Show(const std::string& encoding);        // python's name of the character set
    std::string Output() const;                      // all the terminal received
    std::string FileOutput() const;                  // with outputToFiles: standard output
    std::string FileErrors() const;                  // and standard error

  private:
    struct Segment {
        Size size;
        std::string bytes;
    };
    void Pump(int milliseconds);
    // Reads what the terminal holds, at most what the reader's rate allows by now.
    void ReadTerminal();
    bool PumpUntil(char event, int milliseconds);

    fixture::TempDir dir_;
    std::string faultLog_;
    termios before_{};
    int master_ = -1;
    int slave_ = -1;  // kept open for the settings and the input queue
    int events_ = -1;
    int readRate_ = 0;
    double allowance_ = 0;  // bytes the slow reader may take now
    std::chrono::steady_clock::time_point lastRead_ = std::chrono::steady_clock::now();
    int commands_ = -1;
    pid_t shell_ = -1;
    pid_t program_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::vector<char> eventsSeen_;
    std::vector<Segment> segments_;
};

}  // namespace pty_session
