#include "bbsdata/base_table.h"

#include <algorithm>

#include "bbsdata/counted_field.h"
#include "bbsdata/node_status.h"
#include "run/config.h"
#include "support/run_error.h"

namespace base_table {

std::array<BaseSlot, kBaseSlots> BaseTable;
host::RecordFile BoardFile;

BoardFields DecodeBoardRecord(const uint8_t* record) {
    BoardFields fields;
    fields.name = counted_field::CountedFieldAt(record, kBoardNameOffset, kBoardNameMaxLength);
    fields.areaKind = record[kAreaKindOffset];
    fields.flagLetter = record[kFlagLetterOffset];
    fields.level = record[kLevelOffset];
    return fields;
}

bool AreaKindEnabled(uint8_t areaKind) {
    const RunSettings& s = config::Settings;
    switch (areaKind) {
        case 1:
            return s.USELOCAL;
        case 2:
            return s.USEECHO;
        case 3:
            return s.USENET;
        case 4:
            return s.USEGROUP;
        default:
            return false;
    }
}

bool BoardFlagAllowed(uint8_t flagLetter) {
    return config::FlagSetHas(config::Flags, flagLetter);
}

std::string StripColourCodes(std::string_view text) {
    std::string copy(text.substr(0, 255));
    // The search starts again from the beginning after each removal, so a byte 3 that follows a
    // byte 3 goes as the first one's colour character.
    for (size_t at = copy.find(kColourCode); at != std::string::npos; at = copy.find(kColourCode)) {
        copy.erase(at, 2);
    }
    return copy;
}

void FillBaseTable() {
    for (int i = 1; i <= kBaseSlots; ++i) {
        Slot(i) = BaseSlot{kNotDefinedName, 0, 0, i - 1};
    }
    run_error::CheckOutcome(
        host::OpenRecordFile(BoardFile, node_status::BoardFilePath, kBoardRecordSize));
    int32_t records = 0;
    run_error::CheckOutcome(host::RecordCount(BoardFile, records));
    if (records < 1) return;
    uint8_t record[kBoardRecordSize];
    for (int i = 1; i <= std::min<int32_t>(records, kBaseSlots); ++i) {
        run_error::CheckOutcome(host::SeekRecord(BoardFile, i - 1));
        run_error::CheckOutcome(host::ReadRecord(BoardFile, record));
        BoardFields board = DecodeBoardRecord(record);
        bool selected = AreaKindEnabled(board.areaKind) &&
                        static_cast<int>(board.level) <= config::Settings.TOPSL &&
                        BoardFlagAllowed(board.flagLetter);
        if (selected) {
            Slot(i) =
                BaseSlot{StripColourCodes(board.name).substr(0, 64), 0, board.areaKind, i - 1};
        }
    }
}

}  // namespace base_table
