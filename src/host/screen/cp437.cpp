#include "host/screen/cp437.h"

namespace host {

namespace {

// Index is the code page 437 byte; 0 shows as a blank, 1-31 and 127 as their graphic glyphs.
constexpr std::string_view kGlyphs[256] = {
    " ", "☺", "☻",  "♥",      "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼", "►",  "◄",
    "↕", "‼", "¶",  "§",      "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼", " ", "!", "\"", "#",
    "$", "%", "&",  "'",      "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2", "3", "4",  "5",
    "6", "7", "8",  "9",      ":", ";", "<", "=", ">", "?", "@", "A", "B", "C", "D", "E", "F",  "G",
    "H", "I", "J",  "K",      "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",  "Y",
    "Z", "[", "\\", "]",      "^", "_", "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j",  "k",
    "l", "m", "n",  "o",      "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}",
    "~", "⌂", "Ç",  "ü",      "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä",  "Å",
    "É", "æ", "Æ",  "ô",      "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á",  "í",
    "ó", "ú", "ñ",  "Ñ",      "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", "░", "▒", "▓",  "│",
    "┤", "╡", "╢",  "╖",      "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─",  "┼",
    "╞", "╟", "╚",  "╔",      "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓",  "╫",
    "╪", "┘", "┌",  "█",      "▄", "▌", "▐", "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ",  "Θ",
    "Ω", "δ", "∞",  "φ",      "ε", "∩", "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·",  "√",
    "ⁿ", "²", "■",  "\u00a0",
};

// 0-31, then 128-255, sixteen to a line; 32-126 stand for themselves and 127 (a house) is ^.
constexpr std::string_view kLowStandIns = " oo******oo*****><|!PS-|^v><L-^v";
// With sixteen to a line, the hex digits give the place: 0xB3 is on the fourth line, fourth
// character, "|".
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ".:#|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><||/~o..vn2* ";
static_assert(kLowStandIns.size() == 32 && kHighStandIns.size() == 128);

}  // namespace

char Cp437StandIn(uint8_t character) {
    if (character < 32) return kLowStandIns[character];
    if (character < 127) return static_cast<char>(character);
    if (character == 127) return '^';
    // 0x80 reads index 0 and 0xFF index 127, the table's last.
    return kHighStandIns[character - 128];
}

// The view points into a string literal, so it stays valid for the whole run.
std::string_view Cp437Glyph(uint8_t character) {
    return kGlyphs[character];
}

// Control bytes pass through unchanged: 0x01 stays 0x01 here, while Cp437Text makes it ☺.
std::string Cp437Name(std::string_view name) {
    std::string utf8;
    utf8.reserve(name.size());
    for (char c : name) {
        // char may be signed: without the cast 0x82 could be negative, pass as ASCII and go out as
        // a stray byte.
        if (static_cast<uint8_t>(c) < 0x80) {
            utf8 += c;
        } else {
            utf8 += kGlyphs[static_cast<uint8_t>(c)];
        }
    }
    return utf8;
}

// A zero byte does not end the text; it becomes a blank. The reserved size is a minimum, since a
// glyph can take up to three bytes and the string then grows.
std::string Cp437Text(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<uint8_t>(c);
        if (byte >= 32 && byte < 127) {
            utf8 += c;
        } else {
            utf8 += kGlyphs[byte];
        }
    }
    return utf8;
}

}  // namespace host
