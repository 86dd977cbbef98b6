// Running the program on a POSIX host: fork and execve (program_run_win32.cpp is the Windows twin).
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/fixture.h"

extern char** environ;

namespace program_run {

std::vector<std::string> Environment(const Options& options) {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        size_t equals = text.find('=');
        if (equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // The screen's glyphs follow the locale: runs are in UTF-8 unless a test names another.
    for (auto it = environment.begin(); it != environment.end();) {
        bool locale = it->first == "LANG" || it->first.rfind("LC_", 0) == 0;
        it = it->first.rfind("POSTPEAK_", 0) == 0 || locale ? environment.erase(it) : std::next(it);
    }
    environment["LC_ALL"] = "C.UTF-8";
    if (options.shortPause) environment["POSTPEAK_PAUSE_MS"] = "0";
    for (const auto& [name, value] : options.environment) environment[name] = value;
    std::vector<std::string> text;
    for (const auto& [name, value] : environment) text.push_back(name + "=" + value);
    return text;
}

testing::AssertionResult SameErrors(const std::string& errors, const std::string& expected) {
    if (errors == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "standard error is\n"
                                       << errors << "where expected was\n"
                                       << expected;
}

std::string ConfigArgument(const std::string& hostPath, const std::string&) {
    return hostPath;
}

Outcome Run(const Options& options) {
    fixture::TempDir capture;
    std::string outPath = capture / "stdout";
    std::string errPath = capture / "stderr";

    std::vector<std::string> envText = Environment(options);
    std::vector<char*> envp;
    for (std::string& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);

    std::string binary = Program(options);
    std::vector<std::string> argText{binary};
    argText.insert(argText.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argText) argv.push_back(text.data());
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (options.brokenPipeOutput && pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        int in =
            open(options.inputPath.empty() ? "/dev/null" : options.inputPath.c_str(), O_RDONLY);
        const std::string& outTarget = options.outputPath.empty() ? outPath : options.outputPath;
        int out = open(outTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (options.closedOutput) close(1);
        if (options.brokenPipeOutput) dup2(pipeEnds[1], 1);
        // Nothing of the test's (or of whatever started it) reaches the program.
        close_range(3, ~0U, 0);
        if (options.memoryLimitBytes > 0) {
            rlimit limit{options.memoryLimitBytes, options.memoryLimitBytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (options.fileSizeLimitBytes > 0) {
            rlimit limit{options.fileSizeLimitBytes, options.fileSizeLimitBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.openFileLimit > 0) {
            // Nothing of the test's but the three standard descriptors takes up the room: every
            // other one was closed above.
            auto files = static_cast<rlim_t>(options.openFileLimit);
            rlimit limit{files, files};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    if (options.brokenPipeOutput) {  // no reader is left once the child holds the writing end
        close(pipeEnds[0]);
        close(pipeEnds[1]);
    }
    Outcome outcome;
    int status = 0;
    auto start = std::chrono::steady_clock::now();
    auto deadline = start + std::chrono::seconds(options.timeoutSeconds);
    auto signalAt = start + std::chrono::milliseconds(options.signalAfterMilliseconds);
    bool signalled = options.signalToSend == 0;
    // Most runs end within a millisecond or two: look again soon at first, then less and less
    // often, so that hundreds of runs in a row are not each held up by the poll.
    auto interval = std::chrono::microseconds(50);
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (!signalled && std::chrono::steady_clock::now() >= signalAt) {
            kill(child, options.signalToSend);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(interval);
        interval = std::min(interval * 2, std::chrono::microseconds(5000));
    }
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    bool collected =
        options.outputPath.empty() && !options.closedOutput && !options.brokenPipeOutput;
    outcome.output = collected ? fixture::ReadFile(outPath) : std::string();
    outcome.errors = fixture::ReadFile(errPath);
    outcome.rows = ScreenRows(outcome.output);
    return outcome;
}

}  // namespace program_run
