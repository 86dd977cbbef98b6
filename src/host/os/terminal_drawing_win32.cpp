// The screen's drawing half on a Windows host. Standard output a console: ANSI sequences where
// the console takes them (virtual terminal processing, Windows 10 and later), written as UTF-16,
// and the console API (WriteConsoleOutputW, SetConsoleCursorPosition) where it does not. Standard
// output a file or a pipe (the Task Scheduler's, a redirection): the text as its UTF-8 bytes, byte
// for byte what a Linux host writes in a UTF-8 locale.
#include <windows.h>
// After windows.h: the C runtime's own.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <string>

#include "host/os/run_codes.h"
#include "host/os/terminal_control.h"
#include "host/os/terminal_drawing.h"
#include "host/os/win32_console.h"
#include "host/os/win32_text.h"

namespace host {

namespace {

WORD plainAttribute = 7;  // the console's colours as found, for a screen without colours

// What the C runtime writes to standard output and error (--help and --version, before the
// screen starts) goes as it is, with no CR put before each LF: binary, as every file of the
// program's own, so that a line ends as on Linux. Set before main runs.
const bool binaryStandardStreams = [] {
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
    return true;
}();

// Wine's console (wine 8) takes the mode of virtual terminal processing but does not carry the
// sequences out: there the console API draws, as on a Windows before 10.
bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

HANDLE Output() {
    return GetStdHandle(STD_OUTPUT_HANDLE);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The console window's rectangle in its screen buffer; a console that does not tell: 80x24.
SMALL_RECT Window() {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (GetConsoleScreenBufferInfo(Output(), &screen)) return screen.srWindow;
    return SMALL_RECT{0, 0, 79, 23};
}

TerminalSize SizeOf(const SMALL_RECT& window) {
    return TerminalSize{window.Right - window.Left + 1, window.Bottom - window.Top + 1};
}

// A console gets the text as UTF-16, anything else as its UTF-8 bytes.
int WriteAll(HANDLE out, std::string_view text) {
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return kDiskWriteError;
    if (IsConsole(out)) {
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

COORD At(const SMALL_RECT& window, int column, int row) {
    return COORD{static_cast<SHORT>(window.Left + column - 1),
                 static_cast<SHORT>(window.Top + row - 1)};
}

}  // namespace

bool OutputIsTerminal() {
    return IsConsole(Output());
}

bool TakeTerminalOutput() {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (GetConsoleScreenBufferInfo(Output(), &screen)) plainAttribute = screen.wAttributes;
    return !UnderWine() && win32::TakeConsoleOutput();
}

TerminalSize TerminalWindowSize() {
    return SizeOf(Window());
}

bool WindowSizeChanged(TerminalSize shown) {
    TerminalSize now = SizeOf(Window());
    return now.columns != shown.columns || now.rows != shown.rows;
}

int WriteStandardOutput(std::string_view bytes) {
    return WriteAll(Output(), bytes);
}

int WriteStandardError(std::string_view bytes) {
    return WriteAll(GetStdHandle(STD_ERROR_HANDLE), bytes);
}

// Waits on the keyboard break's event, a tenth of a second at a time.
bool PauseUntil(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || BreakRequested()) return false;
    DWORD wait = static_cast<DWORD>(std::min<long long>(left.count(), 100));
    HANDLE breakEvent = win32::BreakEvent();
    if (breakEvent == nullptr) {
        Sleep(wait);
        return true;
    }
    return WaitForSingleObject(breakEvent, wait) != WAIT_OBJECT_0;
}

uint16_t ConsolePlainAttribute() {
    return plainAttribute;
}

int ScrollConsoleOff() {
    // From the window's bottom row: what it showed goes up into the buffer's scrollback, and the
    // console moves the window down with the line ends.
    HANDLE out = Output();
    SMALL_RECT window = Window();
    SetConsoleCursorPosition(out, COORD{window.Left, window.Bottom});
    return WriteAll(out, std::string(static_cast<size_t>(SizeOf(window).rows), '\n'));
}

// The whole window in one write, then the cursor.
int DrawConsoleFrame(const ConsoleFrame& frame) {
    HANDLE out = Output();
    SMALL_RECT window = Window();
    std::vector<CHAR_INFO> info(frame.cells.size());
    for (size_t i = 0; i < frame.cells.size(); ++i) {
        info[i].Char.UnicodeChar = frame.cells[i].glyph;
        info[i].Attributes = frame.cells[i].attribute;
    }
    SMALL_RECT region{window.Left, window.Top, static_cast<SHORT>(window.Left + frame.columns - 1),
                      static_cast<SHORT>(window.Top + frame.rows - 1)};
    if (!WriteConsoleOutputW(
            out, info.data(),
            COORD{static_cast<SHORT>(frame.columns), static_cast<SHORT>(frame.rows)}, COORD{0, 0},
            &region)) {
        return kDiskWriteError;
    }
    if (!frame.finishing) {
        SetConsoleCursorPosition(out, At(window, frame.cursorColumn, frame.cursorRow));
        return 0;
    }
    // Handed back: the console's own colours, the cursor at the start of the line below. A blank
    // in those colours there, so that a console drawn on a terminal (wine's) sends them too.
    SetConsoleTextAttribute(out, plainAttribute);
    SetConsoleCursorPosition(out, At(window, 1, frame.cursorRow));
    return WriteAll(out, "\n \r");
}

}  // namespace host
