// The console's settings and its control events on Windows, behind the same header as the POSIX
// terminal's settings and signals. Windows has no signals between processes and no job control:
// Ctrl-C and Ctrl-Break come to a handler that Windows runs on a thread of its own, beside the
// program's, and so do the console's closing, a logoff and a shutdown, after which Windows ends
// the process. The handler sets the keyboard break's flag, and cancels the file call that the
// program's thread waits in (CancelSynchronousIo), so that a break is acted on within a second
// there too; only a call that Windows lets be cancelled returns early (a read of a pipe, an open
// of a share that does not answer), any other ends first. A console window's size is asked for
// at each frame, so no request tells of a resize; nothing stops or continues the run.
#include <windows.h>

#include <cstring>
#include <string_view>

#include "host/os/terminal_control.h"  // BreakRequested
#include "host/os/terminal_control.h"
#include "host/os/unfinished_output.h"
#include "host/os/win32_console.h"
#include "host/os/win32_text.h"

namespace host {

namespace {

volatile LONG breakFlag = 0;
HANDLE breakEvent = nullptr;  // set with the flag, so that a pause ends at once
HANDLE programThread = nullptr;
DWORD programThreadId = 0;

// The program's thread marks the file calls that a break may cancel; the handler cancels only
// inside one, under the lock, so that nothing else of the program's (a console write) is cut.
SRWLOCK callLock = SRWLOCK_INIT;
bool inCancellableCall = false;

// The console's modes as found, taken once each; changed: ours are in force.
SRWLOCK modeLock = SRWLOCK_INIT;
DWORD foundInput = 0;
DWORD foundOutput = 0;
WORD foundAttributes = 7;
bool inputChanged = false;
bool outputChanged = false;
bool attributesKnown = false;

// What hands the screen back when the console closes mid-run; written by the program's thread.
SRWLOCK leavingLock = SRWLOCK_INIT;
std::string leavingBytes;
bool handlerInstalled = false;

constexpr DWORD kCancelForMilliseconds = 1000;
constexpr DWORD kCancelStep = 20;

// From another thread than the program's: until the program acts on the break (or a second has
// passed), cancels the call it waits in, when it is in one. A call that has not yet begun its wait
// when it is first cancelled is cancelled at a later round.
void CancelWaitingCall() {
    if (programThread == nullptr || GetCurrentThreadId() == programThreadId) return;
    for (DWORD waited = 0; waited < kCancelForMilliseconds && BreakRequested();
         waited += kCancelStep) {
        AcquireSRWLockExclusive(&callLock);
        if (inCancellableCall) CancelSynchronousIo(programThread);
        ReleaseSRWLockExclusive(&callLock);
        Sleep(kCancelStep);
    }
}

void WriteToConsole(std::string_view bytes) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::wstring wide = win32::Wide(bytes);
    DWORD written = 0;
    if (!wide.empty())
        WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

void LeaveConsole() {
    AcquireSRWLockExclusive(&leavingLock);
    std::string bytes = leavingBytes;
    ReleaseSRWLockExclusive(&leavingLock);
    if (!bytes.empty()) WriteToConsole(bytes);
    win32::RestoreConsole();
}

BOOL WINAPI OnConsoleControl(DWORD event) {
    return win32::ActOnConsoleEvent(event) ? TRUE : FALSE;
}

// A run that ends some other way than through the renderer's end (a unit test's process, say)
// still gets the console back.
struct RestoreAtExit {
    RestoreAtExit() = default;
    RestoreAtExit(const RestoreAtExit&) = delete;
    RestoreAtExit& operator=(const RestoreAtExit&) = delete;
    ~RestoreAtExit() { win32::RestoreConsole(); }
};
RestoreAtExit restoreAtExit;

}  // namespace

namespace win32 {

uint32_t DrawingOutputMode(uint32_t found) {
    return found | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
}

uint32_t QuietInputMode(uint32_t found) {
    return (found & ~static_cast<uint32_t>(ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
}

bool TakeConsoleOutput() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    AcquireSRWLockExclusive(&modeLock);
    DWORD mode = 0;
    bool taken = outputChanged;
    if (!taken && GetConsoleMode(out, &mode)) {
        CONSOLE_SCREEN_BUFFER_INFO screen{};
        if (!attributesKnown && GetConsoleScreenBufferInfo(out, &screen)) {
            foundAttributes = screen.wAttributes;
            attributesKnown = true;
        }
        if (SetConsoleMode(out, DrawingOutputMode(mode))) {
            foundOutput = mode;
            outputChanged = taken = true;
        }
    }
    ReleaseSRWLockExclusive(&modeLock);
    return taken;
}

void RestoreConsole() {
    AcquireSRWLockExclusive(&modeLock);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (attributesKnown) SetConsoleTextAttribute(out, foundAttributes);
    if (outputChanged) SetConsoleMode(out, foundOutput);
    if (inputChanged) {
        FlushConsoleInputBuffer(in);
        SetConsoleMode(in, foundInput);
    }
    outputChanged = inputChanged = attributesKnown = false;
    ReleaseSRWLockExclusive(&modeLock);
}

bool ActOnConsoleEvent(unsigned long event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        InterlockedExchange(&breakFlag, 1);
        if (breakEvent != nullptr) SetEvent(breakEvent);
        CancelWaitingCall();
        return true;
    }
    // The console is closing, or the session ending: Windows ends the process after this.
    LeaveConsole();
    RemoveUnfinishedOutputNow();
    if (!handlerInstalled || GetCurrentThreadId() == programThreadId) {
        ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    }
    return false;
}

void* BreakEvent() {
    return breakEvent;
}

void BeginCancellableCall() {
    AcquireSRWLockExclusive(&callLock);
    inCancellableCall = true;
    ReleaseSRWLockExclusive(&callLock);
}

void EndCancellableCall() {
    AcquireSRWLockExclusive(&callLock);
    inCancellableCall = false;
    ReleaseSRWLockExclusive(&callLock);
}

}  // namespace win32

void TakeSignals(bool) {
    if (breakEvent == nullptr) breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (programThread != nullptr) CloseHandle(programThread);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &programThread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    programThreadId = GetCurrentThreadId();
    if (!handlerInstalled) handlerInstalled = SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
}

void QuietTerminalInput() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    AcquireSRWLockExclusive(&modeLock);
    DWORD mode = 0;
    if (!inputChanged && GetConsoleMode(in, &mode) &&
        SetConsoleMode(in, win32::QuietInputMode(mode))) {
        foundInput = mode;
        inputChanged = true;
    }
    ReleaseSRWLockExclusive(&modeLock);
}

void RestoreTerminalInput() {
    win32::RestoreConsole();
}

void SetLeavingBytes(std::string_view bytes) {
    AcquireSRWLockExclusive(&leavingLock);
    leavingBytes.assign(bytes);
    ReleaseSRWLockExclusive(&leavingLock);
}

void NoteFrameWrite(bool) {}

bool TakeResizeRequest() {
    return false;
}
bool TakeContinueRequest() {
    return false;
}
bool TakeRepaintRequest() {
    return false;
}
bool RedrawRequested() {
    return false;
}

bool BreakRequested() {
    return InterlockedCompareExchange(&breakFlag, 0, 0) != 0;
}

void ClearBreakRequest() {
    InterlockedExchange(&breakFlag, 0);
    if (breakEvent != nullptr) ResetEvent(breakEvent);
}

}  // namespace host
