// The BaseTable: 301 slots of message bases, filled from the selected boards of MBOARDS.DAT.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/record_file.h"

// The four fields of a BoardRecord that the run uses.
struct BoardFields {
    std::string name;  // at most 64 characters, colour codes included
    uint8_t areaKind = 0;
    uint8_t flagLetter = 0;
    uint8_t level = 0;
};

struct BaseSlot {
    std::string name;  // at most 64 characters
    int32_t postCount = 0;
    uint8_t areaKind = 0;  // 0 when the slot holds no board
    int32_t recordNumber = 0;
};

namespace base_table {

constexpr size_t kBoardRecordSize = 505;
constexpr int kBaseSlots = 301;
inline const std::string kNotDefinedName = "<Not defined>.";

BoardFields DecodeBoardRecord(const uint8_t* record);

bool AreaKindEnabled(uint8_t areaKind);
bool BoardFlagAllowed(uint8_t flagLetter);
std::string StripColourCodes(std::string_view text);

// Slots 1 to 301; Slot(i) is slot i.
extern std::array<BaseSlot, kBaseSlots> BaseTable;
inline BaseSlot& Slot(int i) {
    return BaseTable[static_cast<size_t>(i - 1)];
}

// The board file as the fill left it open; the ranking measures it.
extern host::RecordFile BoardFile;

void FillBaseTable();

}  // namespace base_table
