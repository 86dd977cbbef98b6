// show_bulletin [--ansi] FILE: prints a bulletin readably on a UTF-8 terminal.
//
// By default the display codes are made visible: CR LF becomes a line end, every other control
// byte its caret form (byte 3, the colour code, as ^C; byte 20, the column code, as ^T; byte 19
// as ^S), and bytes above 127 their code page 437 glyph.
//
// With --ansi the bulletin is shown as a caller's ANSI terminal would show it:
// - byte 3 and a colour character: that colour, from the default palette below. The BBS's own
//   colour table decides the real colours, so this is a preview of the layout, not of the
//   sysop's colour choices;
// - byte 20 and two characters: the cursor goes to that column ("50", or "8 " for column 8);
// - "~*" at the start of a line: a line prefix that the BBS acts on and does not show; it is left
//   out and the rest of the line shown as it is;
// - byte 19 and a letter (the default title's ^SB, which the BBS fills in itself): shown in
//   reverse video as ^S and the letter, and so is any other control byte, in its caret form;
// - bytes above 127: their code page 437 glyph.
// Colours stay in force from one line to the next, as on the BBS; the output ends with a reset.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "host/screen/cp437.h"

namespace {

constexpr uint8_t kColourCode = 3;
constexpr uint8_t kNameCode = 19;
constexpr uint8_t kColumnCode = 20;

// The default palette: colour character, ANSI foreground (30-37 dark, 90-97 bright).
struct PaletteEntry {
    char character;
    int foreground;
};
constexpr PaletteEntry kPalette[] = {
    {'0', 37},  // light grey
    {'1', 96},  // light cyan
    {'2', 93},  // yellow
    {'3', 95},  // light magenta
    {'4', 94},  // light blue
    {'5', 92},  // light green
    {'6', 91},  // light red
    {'7', 97},  // white
    {'8', 36},  // cyan
    {'9', 32},  // green
};
constexpr int kOtherForeground = 37;  // any other character: light grey, as 0

std::string Caret(uint8_t byte) {
    if (byte == 127) return "^?";
    return std::string{'^', static_cast<char>(byte + 64)};
}

std::string Reversed(std::string_view text) {
    return "\x1b[7m" + std::string(text) + "\x1b[27m";
}

std::string ColourSequence(char character) {
    int foreground = kOtherForeground;
    for (const PaletteEntry& entry : kPalette) {
        if (entry.character == character) foreground = entry.foreground;
    }
    return "\x1b[0;" + std::to_string(foreground) + "m";
}

// The column of a column code: one or two digits, with blanks around them; 0 when it is none.
int ColumnOf(char first, char second) {
    std::string both{first, second};
    std::string_view text = both;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int column = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        column = column * 10 + (c - '0');
    }
    return column;
}

// A character that can follow a code byte without hiding a line end or another code.
bool Printable(char c) {
    auto byte = static_cast<uint8_t>(c);
    return byte >= 32 && byte != 127;
}

std::string Visible(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte == 13 && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else if (byte < 32 || byte == 127) {
            text += Caret(byte);
        } else if (byte > 127) {
            text += host::Cp437Glyph(byte);
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

std::string Ansi(const std::string& bytes) {
    std::string text;
    bool lineStart = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<uint8_t>(bytes[i]);
        size_t left = bytes.size() - i - 1;  // bytes after this one
        if (lineStart && bytes.compare(i, 2, "~*") == 0) {
            lineStart = false;
            ++i;
            continue;
        }
        lineStart = false;
        if (byte == 13 && left >= 1 && bytes[i + 1] == '\n') {
            text += '\n';
            ++i;
            lineStart = true;
        } else if (byte == kColourCode && left >= 1 && Printable(bytes[i + 1])) {
            text += ColourSequence(bytes[++i]);
        } else if (byte == kColumnCode && left >= 2 && ColumnOf(bytes[i + 1], bytes[i + 2]) > 0) {
            text += "\x1b[" + std::to_string(ColumnOf(bytes[i + 1], bytes[i + 2])) + "G";
            i += 2;
        } else if (byte == kNameCode && left >= 1 && Printable(bytes[i + 1]) &&
                   static_cast<uint8_t>(bytes[i + 1]) < 128) {
            text += Reversed(Caret(byte) + bytes[++i]);
        } else if (byte < 32 || byte == 127) {
            text += Reversed(Caret(byte));
        } else if (byte > 127) {
            text += host::Cp437Glyph(byte);
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text + "\x1b[0m";
}

}  // namespace

int main(int argc, char** argv) {
    bool ansi = argc == 3 && std::strcmp(argv[1], "--ansi") == 0;
    if (argc != 2 && !ansi) {
        std::cerr << "usage: show_bulletin [--ansi] FILE\n";
        return 2;
    }
    const char* path = argv[argc - 1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "show_bulletin: cannot read " << path << "\n";
        return 1;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
#ifdef _WIN32
    // UTF-8 as it stands: no CR before each LF, and a console that shows UTF-8.
    _setmode(_fileno(stdout), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
    std::cout << (ansi ? Ansi(bytes) : Visible(bytes));
    std::cout.flush();
    return std::cout ? 0 : 1;
}
