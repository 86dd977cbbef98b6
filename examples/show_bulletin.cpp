// show_bulletin FILE: prints a bulletin readably on a UTF-8 terminal. CR LF becomes a line end,
// every other control byte its caret form (byte 3, the colour code, as ^C; byte 20, the column
// code, as ^T; byte 19 as ^S), and bytes above 127 their code page 437 glyph.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "host/cp437.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: show_bulletin FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "show_bulletin: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte == 13 && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else if (byte < 32) {
            text += '^';
            text += static_cast<char>(byte + 64);
        } else if (byte == 127) {
            text += "^?";
        } else if (byte > 127) {
            text += host::Cp437Glyph(byte);
        } else {
            text += static_cast<char>(byte);
        }
    }
    std::cout << text;
    std::cout.flush();
    return std::cout ? 0 : 1;
}
