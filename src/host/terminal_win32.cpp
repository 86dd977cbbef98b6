// The screen on a Windows host, for now in the plain form only: the final screen as text once
// the run ends, as under cron on a POSIX host (UTF-16 to a console, UTF-8 to a file or pipe, so
// that a captured screen reads as the POSIX build's). Ctrl-C and Ctrl-Break reach the program
// through the console's control handler, which only sets the break flag.
#include <windows.h>

#include <string>

#include "host/cp437.h"
#include "host/fault_seam.h"
#include "host/run_codes.h"
#include "host/terminal.h"
#include "host/unfinished_output.h"
#include "host/win32_text.h"

namespace host {

namespace {

volatile LONG breakFlag = 0;
HANDLE breakEvent = nullptr;  // set with the flag, so that a pause ends at once

BOOL WINAPI OnConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            InterlockedExchange(&breakFlag, 1);
            if (breakEvent != nullptr) SetEvent(breakEvent);
            return TRUE;
        default:
            // The console is closing, or the session ending: Windows ends the process after this,
            // so the unfinished bulletin goes now.
            RemoveUnfinishedOutputNow();
            return FALSE;
    }
}

// Standard output or error: a console gets the text as UTF-16, anything else as UTF-8 bytes.
int WriteAll(DWORD which, std::string_view text) {
    HANDLE out = GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return kDiskWriteError;
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        std::wstring wide = win32::Wide(text);
        std::wstring_view left(wide);
        while (!left.empty()) {
            DWORD written = 0;
            DWORD chunk = left.size() < 8192 ? static_cast<DWORD>(left.size()) : 8192;
            if (!WriteConsoleW(out, left.data(), chunk, &written, nullptr) || written == 0) {
                return kDiskWriteError;
            }
            left.remove_prefix(written);
        }
        return 0;
    }
    while (!text.empty()) {
        DWORD written = 0;
        DWORD chunk = text.size() < 65536 ? static_cast<DWORD>(text.size()) : 65536;
        if (!WriteFile(out, text.data(), chunk, &written, nullptr) || written == 0) {
            return kDiskWriteError;
        }
        text.remove_prefix(written);
    }
    return 0;
}

}  // namespace

void StartScreen() {
    if (breakEvent != nullptr) return;  // started already (the tests start it again and again)
    breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

Renderer ScreenRenderer() {
    return Renderer::Plain;
}

bool BreakRequested() {
    return InterlockedCompareExchange(&breakFlag, 0, 0) != 0;
}

void ClearBreakRequest() {
    InterlockedExchange(&breakFlag, 0);
    if (breakEvent != nullptr) ResetEvent(breakEvent);
}

int ShowScreen(const ScreenCells&, ScreenCursor) {
    return 0;
}

void RingBell() {}

int FinishScreen(const ScreenCells& cells, ScreenCursor) {
    return WriteAll(STD_OUTPUT_HANDLE, PlainScreenText(cells));
}

std::string PlainScreenText(const ScreenCells& cells) {
    std::string text;
    size_t keep = 0;  // length of text up to the last non-empty row
    for (const ScreenRow& row : cells) {
        int last = kScreenColumns;
        while (last > 0 && (row[last - 1].character == ' ' || row[last - 1].character == 0)) {
            --last;
        }
        for (int c = 0; c < last; ++c) text += Cp437Glyph(row[c].character);
        text += '\n';
        if (last > 0) keep = text.size();
    }
    text.resize(keep);
    return text;
}

void WriteErrorLine(std::string_view line) {
    std::string bytes(line);
    bytes += '\n';
    WriteAll(STD_ERROR_HANDLE, bytes);
}

void SleepMilliseconds(int milliseconds) {
    milliseconds = PauseMilliseconds(milliseconds);
    if (milliseconds <= 0) return;
    if (breakEvent == nullptr) {
        Sleep(static_cast<DWORD>(milliseconds));
    } else {
        WaitForSingleObject(breakEvent, static_cast<DWORD>(milliseconds));
    }
}

}  // namespace host
