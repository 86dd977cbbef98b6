#include "bulletin/bulletin_writer.h"

#include <algorithm>
#include <string>

#include "bbsdata/base_table.h"
#include "bbsdata/node_status.h"
#include "counting/log_scanner.h"
#include "host/record_file.h"
#include "host/text_file.h"
#include "run/config.h"
#include "run/identity.h"
#include "run/run_timer.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/date_texts.h"
#include "support/run_error.h"

namespace {

const std::string kColour = "\x03";
const std::string kColumn = "\x14";

std::string RuleLine() {
    return kColour + config::Settings.LINECOLOR + std::string(78, '\xCD');
}

std::string Prefixed(const std::string& text) {
    return "~*" + kColour + config::Settings.TITLECOLOR + text;
}

void Write(host::TextFile& file, const std::string& line) {
    CheckOutcome(host::WriteTextLine(file, line));
}

bool Listed(const BaseSlot& slot) {
    return slot.name != kNotDefinedName && slot.areaKind != 0 && slot.postCount != 0 &&
           AreaKindEnabled(slot.areaKind);
}

std::string RankLine(int rank, const BaseSlot& slot) {
    const RunSettings& s = config::Settings;
    std::string line = kColour;
    line += s.RANKBRACKETCOLOR;
    line += '(';
    line += kColour;
    line += s.RANKCOLOR;
    if (rank < 10) line += '0';
    line += IntToText(rank);
    line += kColour;
    line += s.RANKBRACKETCOLOR;
    line += ") ";
    line += kColumn;
    line += "8 ";
    line += slot.name;
    line += kColumn;
    line += "50";
    line += kColour;
    line += s.POSTNUMBERCOLOR;
    line += IntToText(slot.postCount);
    return line;
}

}  // namespace

void WriteBulletin() {
    RunSettings& s = config::Settings;
    host::TextFile bulletin;
    CheckOutcome(host::CreateTextReplacing(bulletin, s.OUTPUTFILE, log_scanner::FileTextBuffer,
                                           log_scanner::kFileTextBufferSize));
    console::SetTextColour(14);
    if (s.TITLESTR == "UNDEFINED") {
        s.TITLESTR = "Top " + IntToText(s.NUMBASES) +
                     " Message Bases on \x13"
                     "B";
    }
    console::WriteText("[> Listing includes " + IntToText(s.NUMBASES) + " maximum message bases.");
    NewLine();
    console::WriteText("[> Creating output file in \"" + s.OUTPUTFILE + "\".");
    NewLine();

    Write(bulletin, RuleLine());
    Write(bulletin, Prefixed(s.TITLESTR));
    if (s.USEDATE) {
        Write(bulletin, Prefixed(s.USETIME ? "As Of " + LongDateText() + " at " + TimeText()
                                           : LongDateText()));
    }
    Write(bulletin, RuleLine());
    Write(bulletin, kColour + s.HEADERCOLOR + "Rank   Message Base Name" + kColumn + "50" +
                        "Posts For The Past " + IntToText(s.LASTLOG) + " Days");
    Write(bulletin, RuleLine());

    host::RecordFile boards;
    CheckOutcome(host::OpenRecordFile(boards, node_status::BoardFilePath, kBoardRecordSize));
    uint8_t record[kBoardRecordSize];
    int lastRank = std::min<int>(s.NUMBASES, kBaseSlots);
    for (int rank = 1; rank <= lastRank; ++rank) {
        BaseSlot& slot = base_table::Slot(rank);
        if (!Listed(slot)) continue;
        CheckOutcome(host::SeekRecord(boards, slot.recordNumber));
        CheckOutcome(host::ReadRecord(boards, record));
        slot.name = DecodeBoardRecord(record).name;
        Write(bulletin, RankLine(rank, slot));
    }

    Write(bulletin, RuleLine());
    Write(bulletin,
          Prefixed(std::string("PostPeak v") + ProgramVersion + " " + ProgramEdition +
                   " \xFE Message base statistics for P.O.D. \xFE Released " + ReleaseDate));
    Write(bulletin, Prefixed("Copyright (C) 1994 The PostPeak developers"));
    CheckOutcome(host::CloseText(bulletin));

    NoteEndTime();
    WriteElapsedTimeReport();
}
