/*
 * Fills the table of message bases from the board file and counts how many records pass each
 * selection test. FillBaseTable resets the table and the tally, opens the file, then decodes each
 * record and tests its kind, level and flag letter; the file stays open until CloseBoardFile is
 * called. NoBoardSelectedReason turns the tally into a sentence for the sysop, so it needs a
 * finished fill and the settings that fill ran with.
 */
#include "bbsdata/base_table.h"

#include <algorithm>

#include "bbsdata/counted_field.h"
#include "bbsdata/node_status.h"
#include "host/files/failure_note.h"
#include "host/files/path_on_host.h"
#include "run/config.h"
#include "support/run_error.h"

namespace base_table {

std::array<BaseSlot, kBaseSlots> BaseTable;
host::RecordFile BoardFile;
SelectionTally Tally;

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
        // Kind 0, the mark of a slot without a board, ends here along with unknown kinds such as
        // 5, so neither is ever selected.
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
        // erase stops at the end of the string, so a byte 3 in last place needs no check for a
        // following character.
        copy.erase(at, 2);
    }
    return copy;
}

void CloseBoardFile() {
    run_error::CheckOutcome(host::CloseRecordFile(BoardFile));
}

void FillBaseTable() {
    for (int i = 1; i <= kBaseSlots; ++i) {
        // Slots count from 1 and records from 0, hence i - 1; the number is set even for a slot
        // that stays empty.
        Slot(i) = BaseSlot{kNotDefinedName, 0, 0, i - 1};
    }
    Tally = SelectionTally{};
    run_error::CheckOutcome(
        host::OpenRecordFile(BoardFile, node_status::BoardFilePath, kBoardRecordSize));
    int32_t records = 0;
    run_error::CheckOutcome(host::RecordCount(BoardFile, records));
    // A file of 504 bytes holds no whole record: the table stays reset and the tally's zero boards
    // become the reason given later.
    if (records < 1) return;
    uint8_t record[kBoardRecordSize];
    for (int i = 1; i <= std::min<int32_t>(records, kBaseSlots); ++i) {
        run_error::CheckOutcome(host::SeekRecord(BoardFile, i - 1));
        run_error::CheckOutcome(host::ReadRecord(BoardFile, record));
        BoardFields board = DecodeBoardRecord(record);
        bool ofKind = AreaKindEnabled(board.areaKind);
        // The level is widened to int because TOPSL may be negative: -1 turns away even level 0.
        bool withinLevel = ofKind && static_cast<int>(board.level) <= config::Settings.TOPSL;
        // Each test includes the one before it, so the counts can only shrink. With USEECHO and
        // TOPSL 30, a board of kind 2 and level 50 adds to boards and ofKind but not to
        // withinLevel or selected.
        bool selected = withinLevel && BoardFlagAllowed(board.flagLetter);
        ++Tally.boards;
        Tally.ofKind += ofKind;
        Tally.withinLevel += withinLevel;
        Tally.selected += selected;
        if (selected) {
            Slot(i) =
                BaseSlot{StripColourCodes(board.name).substr(0, 64), 0, board.areaKind, i - 1};
        }
    }
}

std::string NoBoardSelectedReason() {
    const RunSettings& s = config::Settings;
    const SelectionTally& t = Tally;
    if (t.selected > 0) return "";
    if (t.boards == 0) return host::PathOnHost(node_status::BoardFilePath) + " holds no board";
    std::string kinds;
    for (auto [on, keyword] : {std::pair{s.USELOCAL, "USELOCAL"}, std::pair{s.USEECHO, "USEECHO"},
                               std::pair{s.USENET, "USENET"}, std::pair{s.USEGROUP, "USEGROUP"}}) {
        if (on) kinds += (kinds.empty() ? "" : ", ") + std::string(keyword);
    }
    if (kinds.empty()) {
        return "no board kind is counted: USELOCAL, USEECHO, USENET and USEGROUP are all off";
    }
    auto boards = [](int32_t n) {
        return std::to_string(n) + (n == 1 ? " board is" : " boards are");
    };
    // The checks follow the order of the tests in the fill, so the first count of zero names the
    // test that turned the last boards away.
    if (t.ofKind == 0) {
        return "no board of the " + std::to_string(t.boards) +
               " in MBOARDS.DAT is of a kind counted (" + kinds + ")";
    }
    if (t.withinLevel == 0) {
        return boards(t.ofKind) + " of the kinds counted, none of a level of at most TOPSL " +
               std::to_string(s.TOPSL) + " (TOPSL 255 admits every level)";
    }
    std::string letters;
    for (int c = 64; c <= 95; ++c) {
        if (config::FlagSetHas(config::Flags, static_cast<uint8_t>(c))) letters += char(c);
    }
    return boards(t.withinLevel) + " of the kinds and levels counted, none of a flag letter " +
           (letters.empty() ? "counted (NOGLOBALFLAG and no USEFLAG leave none)"
                            : "counted (" + letters + ")");
}

}  // namespace base_table
