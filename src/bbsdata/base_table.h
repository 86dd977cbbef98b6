// The BaseTable: 301 slots of message bases, filled from the selected boards of MBOARDS.DAT.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/files/record_file.h"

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
// Where the four fields that the run reads lie in a BoardRecord; the name is a counted text (a
// length byte, then the characters) of at most 64 characters.
constexpr size_t kBoardNameOffset = 0;
constexpr size_t kBoardNameMaxLength = 64;
constexpr size_t kAreaKindOffset = 65;
constexpr size_t kFlagLetterOffset = 199;
constexpr size_t kLevelOffset = 201;
constexpr int kBaseSlots = 301;
inline const std::string kNotDefinedName = "<Not defined>.";
// In a board's name, the BBS's colour code: the character after it names a colour.
constexpr char kColourCode = '\x03';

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
// Lets go of that opening once the ranking is done, so that the bulletin is written with no more
// files open than the scan had.
void CloseBoardFile();

// How the boards read by the last fill fared in the selection, test by test.
struct SelectionTally {
    int32_t boards = 0;       // records read (at most 301)
    int32_t ofKind = 0;       // of a kind that is counted
    int32_t withinLevel = 0;  // and of a level of at most TOPSL
    int32_t selected = 0;     // and of a flag letter in the FlagSet
};
extern SelectionTally Tally;

void FillBaseTable();

// Why the fill selected no board, in the settings' words; empty when it selected some.
std::string NoBoardSelectedReason();

}  // namespace base_table
