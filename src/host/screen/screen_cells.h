// The 80x25 text screen as cells: what the console holds and the renderers show.
#pragma once

#include <array>
#include <cstdint>

namespace host {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct Cell {
    uint8_t character = ' ';  // code page 437
    uint8_t foreground = 7;   // 0-15
    uint8_t background = 0;   // 0-7
    bool blink = false;
    bool operator==(const Cell&) const = default;
};

using ScreenRow = std::array<Cell, kScreenColumns>;
using ScreenCells = std::array<ScreenRow, kScreenRows>;

// Cursor in whole-screen coordinates, 1-based.
struct ScreenCursor {
    int column = 1;
    int row = 1;
};

}  // namespace host
