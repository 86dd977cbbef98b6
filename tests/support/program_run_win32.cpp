// Running the program on a Windows host (or under wine): CreateProcessW with the standard handles
// redirected to files, an environment block of its own and a time limit. The twin of
// program_run.cpp, behind the same header.
#include <windows.h>

#include <cwctype>
#include <map>
#include <stdexcept>

#include "host/os/win32_text.h"
#include "support/fixture.h"
#include "support/program_run.h"

namespace program_run {

namespace {

using host::win32::Wide;

// Environment names compare ignoring case on Windows.
struct IgnoringCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                    static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    }
};

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& start) {
    return text.size() >= start.size() &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(start.size()), start.c_str(),
                                static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

// The test's own environment without its POSTPEAK_ settings, with the options' added, as a
// block of NAME=VALUE texts in the order Windows wants.
std::wstring EnvironmentBlock(const Options& options) {
    std::map<std::wstring, std::wstring, IgnoringCase> environment;
    std::wstring drives;  // "=C:=C:\..." entries: the current directory of each drive
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
            std::wstring text = entry;
            size_t equals = text.find(L'=', 1);
            if (text[0] == L'=') {
                drives += text + L'\0';
            } else if (equals != std::wstring::npos &&
                       !StartsWithIgnoringCase(text, L"POSTPEAK_")) {
                environment[text.substr(0, equals)] = text.substr(equals + 1);
            }
        }
        FreeEnvironmentStringsW(strings);
    }
    if (options.shortPause) environment[L"POSTPEAK_PAUSE_MS"] = L"0";
    for (const auto& [name, value] : options.environment) environment[Wide(name)] = Wide(value);
    std::wstring block = drives;
    for (const auto& [name, value] : environment) block += name + L"=" + value + L'\0';
    block += L'\0';
    return block;
}

// One argument as the C runtime's parsing of the command line gives it back.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE handle =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a standard handle");
    return handle;
}

}  // namespace

// The host's part of a line is in the parenthesis after the DOS path, which stays as given.
testing::AssertionResult SameErrors(const std::string& errors, const std::string& expected) {
    auto folded = [](std::string text, bool hostPaths) {
        bool inHostPart = false;
        for (char& c : text) {
            if (c == '(') inHostPart = true;
            if (c == '\n') inHostPart = false;
            if (hostPaths && inHostPart && c == '/') c = '\\';
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return text;
    };
    if (folded(errors, false) == folded(expected, true)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "standard error is\n"
                                       << errors << "where expected was\n"
                                       << expected << "(as Windows writes its host paths)";
}

std::string ConfigArgument(const std::string&, const std::string& dosPath) {
    return dosPath;
}

Outcome Run(const Options& options) {
    if (options.memoryLimitBytes > 0) {
        throw std::runtime_error("a memory limit needs a POSIX host; the test should skip here");
    }
    fixture::TempDir capture;
    std::string outPath = capture / "stdout";
    std::string errPath = capture / "stderr";

    std::string binary = Program(options);
    std::wstring commandLine = Quoted(Wide(binary));
    for (const std::string& argument : options.arguments) {
        commandLine += L" " + Quoted(Wide(argument));
    }
    std::wstring environment = EnvironmentBlock(options);

    HANDLE in = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const std::string& outTarget = options.outputPath.empty() ? outPath : options.outputPath;
    HANDLE out = Inheritable(Wide(outTarget), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = Inheritable(Wide(errPath), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    if (options.brokenPipeOutput) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!CreatePipe(&pipeRead, &pipeWrite, &inherit, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
        SetHandleInformation(pipeRead, HANDLE_FLAG_INHERIT, 0);  // the program gets no reader
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = options.closedOutput       ? nullptr
                         : options.brokenPipeOutput ? pipeWrite
                                                    : out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::wstring directory = Wide(options.workingDirectory);
    // Wine fails a start now and then with ERROR_INTERNAL_ERROR, when the new process finds its
    // fixed addresses taken (cmake/wine-run.sh turns address randomisation off against it); such
    // a start is tried again.
    BOOL started = FALSE;
    DWORD startError = ERROR_INTERNAL_ERROR;
    for (int attempt = 0; !started && startError == ERROR_INTERNAL_ERROR && attempt < 5;
         ++attempt) {
        if (attempt > 0) Sleep(50);
        started =
            CreateProcessW(Wide(binary).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                           CREATE_UNICODE_ENVIRONMENT, environment.data(),
                           directory.empty() ? nullptr : directory.c_str(), &startup, &process);
        startError = started ? ERROR_SUCCESS : GetLastError();
    }
    for (HANDLE handle : {in, out, err, pipeRead, pipeWrite}) {
        if (handle != nullptr) CloseHandle(handle);  // the reading end too: no reader is left
    }
    Outcome outcome;
    if (!started) {
        outcome.exitCode = startError == ERROR_DIRECTORY ? 126 : 127;  // as execve's failures
        outcome.errors = "CreateProcessW failed: " + std::to_string(startError);
        outcome.rows = ScreenRows("");
        return outcome;
    }
    CloseHandle(process.hThread);
    DWORD waited =
        WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.timeoutSeconds) * 1000);
    if (waited == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        outcome.exitCode = static_cast<int>(code);
    } else {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        outcome.signal = 9;  // as the POSIX twin reports its SIGKILL
    }
    CloseHandle(process.hProcess);
    bool collected =
        options.outputPath.empty() && !options.closedOutput && !options.brokenPipeOutput;
    outcome.output = collected ? fixture::ReadFile(outPath) : std::string();
    outcome.errors = fixture::ReadFile(errPath);
    outcome.rows = ScreenRows(outcome.output);
    return outcome;
}

}  // namespace program_run
