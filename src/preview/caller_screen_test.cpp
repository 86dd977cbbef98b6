#include "preview/caller_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Bulletin bytes written readably: "^" and a capital letter (or @) stands for the control byte of
// that letter, ^C (3) the colour code, ^T (20) the column code, ^S (19) the name code.
std::string Bytes(const std::string& visible) {
    std::string bytes;
    for (size_t i = 0; i < visible.size(); ++i) {
        if (visible[i] == '^' && i + 1 < visible.size() && visible[i + 1] >= '@' &&
            visible[i + 1] <= 'Z') {
            bytes += static_cast<char>(visible[++i] - '@');
        } else {
            bytes += visible[i];
        }
    }
    return bytes;
}

// Each row as its text, "|", and the colour of each cell of the text as a hex digit ("*" for a
// cell shown in reverse video); blanks after the text left out.
std::vector<std::string> Picture(const std::vector<caller_screen::Row>& rows) {
    std::vector<std::string> picture;
    for (const caller_screen::Row& row : rows) {
        std::string text, colours;
        for (const caller_screen::Cell& cell : row) {
            text += static_cast<char>(cell.character);
            colours += cell.marked ? '*' : "0123456789abcdef"[cell.colour];
        }
        size_t end = text.find_last_not_of(' ') + 1;  // npos + 1 is 0 for a blank row
        picture.push_back(text.substr(0, end) + "|" + colours.substr(0, end));
    }
    return picture;
}

struct ScreenCase {
    const char* name;
    std::string bulletin;           // in the form of Bytes
    std::vector<std::string> rows;  // in the form of Picture
};

const std::string k80 = std::string(80, '=');

const ScreenCase kCases[] = {
    {"PaletteColours", "^C0a^C1b^C4c^C7d^C9e^C8f", {"abcdef|7b9f23"}},
    {"UnknownColourIsLightGrey", "^C2a^CZx", {"ax|e7"}},
    {"ColourHeldOverLineEnd", "^C2a\r\nb", {"a|e", "b|e"}},
    {"ColumnCodes",
     "a^T50b^T8 c^T 9d",
     {"a" + std::string(6, ' ') + "cd" + std::string(40, ' ') + "b|" + std::string(50, '7')}},
    {"ColumnCodeWritesOver", "abc^T2 X", {"aXc|777"}},
    {"ColumnPastTheEdgeIsTheLast", "^T99x", {std::string(79, ' ') + "x|" + std::string(80, '7')}},
    {"ColumnCodeWithoutNumber", "^Txy|^T  |", {"^Txy|^T  ||**777**777"}},
    {"PrefixDroppedAtLineStarts", "~*^C3T\r\n~*x ~*y\r\n~x", {"T|d", "x ~*y|ddddd", "~x|dd"}},
    {"NameCodeInReverse", "on ^SB!", {"on ^SB!|777***7"}},
    {"OtherControlBytesInReverse", "a\nb\rc^A", {"a^Jb^Mc^A|7**7**7**"}},
    {"CodesCutByTheEndOfTheFile", "x^T5", {"x^T5|7**7"}},
    {"ColourCodeBeforeLineEnd", "a^C\r\nb", {"a^C|7**", "b|7"}},
    {"Cp437CharactersKept", "\xCD\xFE", {"\xCD\xFE|77"}},
    // A terminal with automatic margins: the 81st character starts the next row, but a line end
    // right after the 80th adds no empty row.
    {"WrapsAfterTheLastColumn", k80 + "x", {k80 + "|" + std::string(80, '7'), "x|7"}},
    {"LineEndAtTheLastColumn", k80 + "\r\nx", {k80 + "|" + std::string(80, '7'), "x|7"}},
    {"EmptyRowsKeptLastLineEndAddsNone", "\r\n\r\nb\r\n", {"|", "|", "b|7"}},
    {"EmptyBulletin", "", {}},
};

void PrintTo(const ScreenCase& screen, std::ostream* out) {
    *out << screen.name;
}

class CallerScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CallerScreen, ActsOnTheDisplayCodesAsTheBbs) {
    EXPECT_EQ(Picture(caller_screen::ScreenOf(Bytes(GetParam().bulletin))), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Codes, CallerScreen, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
