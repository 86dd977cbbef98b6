// Runs the built program as a sysop would, in a directory of the test's, and collects what it
// showed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace program_run {

struct Outcome {
    int exitCode = -1;  // -1 when it was ended by a signal
    int signal = 0;
    std::string output;  // standard output: the final screen in plain mode
    std::string errors;  // standard error
    // The 25 screen rows of the plain output (UTF-8), missing ones empty.
    std::vector<std::string> rows;
};

struct Options {
    std::string workingDirectory{};
    std::vector<std::string> arguments{};
    // Added to (or replacing) the test's own; the locale is LC_ALL=C.UTF-8 unless given here.
    std::map<std::string, std::string> environment{};
    std::string binary{};  // the program to run; empty for the shipped one
    // For a run that ends in a run-time error and is not about the error report's five-second
    // pause: the build with the fault switch (when binary is empty), its pause cut to nothing.
    // That build is the shipped program plus the switch, and no fault is injected.
    bool shortPause = false;
    int timeoutSeconds = 60;
    // Where standard output goes instead of being collected (e.g. /dev/full), when set.
    std::string outputPath{};
    // Where standard input comes from (a FIFO, say), when set; /dev/null otherwise.
    std::string inputPath{};
    // A limit on the program's address space, in bytes; 0 for none.
    size_t memoryLimitBytes = 0;
    // Standard output closed, or a pipe whose reading end is gone, instead of being collected.
    bool closedOutput = false;
    bool brokenPipeOutput = false;
    // Limits on the size of a file the program writes, in bytes, and on its open descriptors; 0
    // for none. The program starts with only standard input, output and error open.
    size_t fileSizeLimitBytes = 0;
    size_t openFileLimit = 0;
    // A signal sent to the program once it has run this long (a keyboard break, say); 0 for none.
    int signalToSend = 0;
    int signalAfterMilliseconds = 0;
};

Outcome Run(const Options& options);

// The program a run of these options starts: binary, or the build that shortPause picks. A test
// that runs it through a wrapper (setpriv) names it to the wrapper.
std::string Program(const Options& options);

// The environment a run of these options gets, as NAME=value texts.
std::vector<std::string> Environment(const Options& options);

// The configuration as a run is given it: by its host path. On Windows a host path has a drive of
// its own, which the run maps to the directory the test gave that drive, so there it is given by
// dosPath, its DOS path on a drive the test maps.
std::string ConfigArgument(const std::string& hostPath, const std::string& dosPath);

// Whether standard error is what a test expects, written as the host writes it: the same text;
// on Windows, whose host paths have "\\" between their components and stand in the case the DOS
// path asked for (Windows's names ignore case), with every "/" of a line's host part (from its
// first parenthesis) as "\\", and ignoring the case of A-Z.
testing::AssertionResult SameErrors(const std::string& errors, const std::string& expected);

// The line that follows a failure line on standard error when the error's entry went to
// RUNERROR.LOG in the working directory given, with its line end.
std::string LoggedLine(const std::string& workingDirectory);

// The screen rows of a plain-mode output.
std::vector<std::string> ScreenRows(const std::string& output);

}  // namespace program_run
