#include "preview/caller_screen.h"

#include <algorithm>
#include <string>

namespace caller_screen {

namespace {

constexpr uint8_t kColourCode = 3;
constexpr uint8_t kNameCode = 19;
constexpr uint8_t kColumnCode = 20;

// The default palette: the screen colour of each colour character from 0 to 9. The BBS's own
// colour table decides what callers see; this guess keeps apart what it keeps apart.
constexpr uint8_t kColourOfDigit[10] = {
    7,   // 0 light grey
    11,  // 1 light cyan
    14,  // 2 yellow
    13,  // 3 light magenta
    9,   // 4 light blue
    10,  // 5 light green
    12,  // 6 light red
    15,  // 7 white
    3,   // 8 cyan
    2,   // 9 green
};

// The cursor of a terminal with automatic margins: after the last column it stays there until
// the next character, which goes to the start of the next row.
struct Cursor {
    std::vector<Row> rows;
    size_t row = 0;
    int column = 0;  // 0-based; kColumns once the last column is written
    uint8_t colour = kLightGrey;
};

void Reach(Cursor& cursor) {
    if (cursor.rows.size() <= cursor.row) cursor.rows.resize(cursor.row + 1);
}

void Put(Cursor& cursor, uint8_t character, bool marked) {
    if (cursor.column == kColumns) {
        ++cursor.row;
        cursor.column = 0;
    }
    Reach(cursor);
    cursor.rows[cursor.row][cursor.column++] = {character, cursor.colour, marked};
}

void PutMarked(Cursor& cursor, std::string_view text) {
    for (char c : text) Put(cursor, static_cast<uint8_t>(c), true);
}

std::string Caret(uint8_t byte) {
    if (byte == 127) return "^?";
    return std::string{'^', static_cast<char>(byte + 64)};
}

// The column of a column code: one or two digits, with blanks around them; 0 when it is none.
int ColumnOf(char first, char second) {
    int column = 0;
    bool digits = false;
    bool ended = false;  // a blank after the digits
    for (char c : {first, second}) {
        if (c == ' ') {
            ended = digits;
            continue;
        }
        if (c < '0' || c > '9' || ended) return 0;
        column = column * 10 + (c - '0');
        digits = true;
    }
    return column;
}

// A character that can follow a code byte without hiding a line end or another code.
bool Printable(char c) {
    auto byte = static_cast<uint8_t>(c);
    return byte >= 32 && byte != 127;
}

}  // namespace

uint8_t ColourOf(char colourCharacter) {
    if (colourCharacter < '0' || colourCharacter > '9') return kLightGrey;
    return kColourOfDigit[colourCharacter - '0'];
}

std::vector<Row> ScreenOf(std::string_view bytes) {
    Cursor cursor;
    bool lineStart = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<uint8_t>(bytes[i]);
        size_t left = bytes.size() - i - 1;  // bytes after this one
        // "~*" starts a line the BBS acts on; it shows the rest.
        if (lineStart && bytes.substr(i, 2) == "~*") {
            lineStart = false;
            ++i;
            continue;
        }
        lineStart = false;
        if (byte == 13 && left >= 1 && bytes[i + 1] == '\n') {
            Reach(cursor);
            ++cursor.row;
            cursor.column = 0;
            ++i;
            lineStart = true;
        } else if (byte == kColourCode && left >= 1 && Printable(bytes[i + 1])) {
            cursor.colour = ColourOf(bytes[++i]);
        } else if (byte == kColumnCode && left >= 2 && ColumnOf(bytes[i + 1], bytes[i + 2]) > 0) {
            Reach(cursor);
            cursor.column = std::min(ColumnOf(bytes[i + 1], bytes[i + 2]), kColumns) - 1;
            i += 2;
        } else if (byte == kNameCode && left >= 1 && Printable(bytes[i + 1]) &&
                   static_cast<uint8_t>(bytes[i + 1]) < 128) {
            PutMarked(cursor, Caret(byte) + bytes[++i]);
        } else if (byte < 32 || byte == 127) {
            PutMarked(cursor, Caret(byte));
        } else {
            Put(cursor, byte, false);
        }
    }
    return cursor.rows;
}

}  // namespace caller_screen
