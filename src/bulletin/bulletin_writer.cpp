/*
 * Writes the ranked list of message bases to the output file, framed by title, header and closing
 * lines, and reports its progress on the console. The order of the slots is taken as the ranking,
 * so the table has to be filled, counted and sorted beforehand. For each slot that qualifies, the
 * board's record is read again, because the table holds the name without its colour codes. A
 * bulletin without any base leaves a warning with the reason, and the run timer is stopped at the
 * end.
 */
#include "bulletin/bulletin_writer.h"

#include <algorithm>
#include <string>

#include "bbsdata/base_table.h"
#include "bbsdata/node_status.h"
#include "counting/log_scanner.h"
#include "host/files/record_file.h"
#include "host/files/text_file.h"
#include "host/screen/cp437.h"
#include "run/config.h"
#include "run/identity.h"
#include "run/run_timer.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/date_texts.h"
#include "support/run_error.h"
#include "support/warnings.h"

namespace bulletin_writer {

namespace {

// The BBS's display codes: a colour character follows the one, a column number the other.
const std::string kColour(1, base_table::kColourCode);
const std::string kColumn = "\x14";

std::string RuleLine() {
    return kColour + config::Settings.LINECOLOR + std::string(78, host::kDoubleHorizontal);
}

std::string Prefixed(const std::string& text) {
    return "~*" + kColour + config::Settings.TITLECOLOR + text;
}

void Write(host::TextFile& file, const std::string& line) {
    run_error::CheckOutcome(host::WriteTextLine(file, line));
}

// The name test leaves out empty slots, and with them a board that really bears the placeholder
// name. A selected board without posts is left out as well.
bool Listed(const BaseSlot& slot) {
    return slot.name != base_table::kNotDefinedName && slot.areaKind != 0 && slot.postCount != 0 &&
           base_table::AreaKindEnabled(slot.areaKind);
}

std::string RankLine(int rank, const BaseSlot& slot) {
    const RunSettings& s = config::Settings;
    std::string line = kColour;
    line += s.RANKBRACKETCOLOR;
    line += '(';
    line += kColour;
    line += s.RANKCOLOR;
    // Pads to two digits: 7 becomes 07, while 10 and 301 stay as they are.
    if (rank < 10) line += '0';
    line += colour_writer::IntToText(rank);
    line += kColour;
    line += s.RANKBRACKETCOLOR;
    line += ") ";
    line += kColumn;
    line += "8 ";
    line += slot.name;
    // The header line puts its posts heading at column 50 too, so the two must change together.
    line += kColumn;
    line += "50";
    line += kColour;
    line += s.POSTNUMBERCOLOR;
    line += colour_writer::IntToText(slot.postCount);
    return line;
}

// A bulletin without a base is what the BBS shows its callers, so the sysop hears why.
void NoteEmptyBulletin() {
    const RunSettings& s = config::Settings;
    std::string reason = base_table::NoBoardSelectedReason();
    // This goes ahead of the tally's reason: with NUMBASES at 0 or below no slot is looked at,
    // whatever the fill selected.
    if (s.NUMBASES <= 0) {
        reason = "NUMBASES is " + colour_writer::IntToText(s.NUMBASES);
    } else if (reason.empty()) {
        // An empty reason means that the fill selected at least one board, so the posts are what
        // is missing.
        int32_t selected = base_table::Tally.selected;
        reason = "no post to the " + std::to_string(selected) +
                 (selected == 1 ? " board" : " boards") + " counted was found in the sysop logs";
    }
    warnings::Note("the bulletin lists no base: " + reason);
}

}  // namespace

void WriteBulletin() {
    // Not const, because the default title is stored back into the settings below.
    RunSettings& s = config::Settings;
    host::TextFile bulletin;
    // Written through the log scanner's buffer, which no log holds any more.
    run_error::CheckOutcome(host::CreateTextReplacing(
        bulletin, s.OUTPUTFILE, log_scanner::FileTextBuffer, log_scanner::kFileTextBufferSize));
    // Only a warning: the lines are still written and the run goes on to its report.
    if (bulletin.discarded) {
        warnings::Note("no bulletin is written: " + host::Cp437Text(s.OUTPUTFILE) +
                       " is DOS's device NUL, which discards it");
    }
    console::SetTextColour(14);
    // The default title's literal is split after \x13 because B is a hexadecimal digit, which the
    // escape would otherwise take in.
    if (s.TITLESTR == "UNDEFINED") {
        // The configuration's title setting takes the default title.
        s.TITLESTR = "Top " + colour_writer::IntToText(s.NUMBASES) +
                     " Message Bases on \x13"
                     "B";
    }
    console::WriteText("[> Listing includes " + colour_writer::IntToText(s.NUMBASES) +
                       " maximum message bases.");
    colour_writer::NewLine();
    console::WriteText("[> Creating output file in \"" + s.OUTPUTFILE + "\".");
    colour_writer::NewLine();

    Write(bulletin, RuleLine());
    Write(bulletin, Prefixed(s.TITLESTR));
    // USETIME matters only when USEDATE is on; by itself it adds no line.
    if (s.USEDATE) {
        Write(bulletin, Prefixed(s.USETIME ? "As Of " + date_texts::LongDateText() + " at " +
                                                 date_texts::TimeText()
                                           : date_texts::LongDateText()));
    }
    Write(bulletin, RuleLine());
    Write(bulletin, kColour + s.HEADERCOLOR + "Rank   Message Base Name" + kColumn + "50" +
                        "Posts For The Past " + colour_writer::IntToText(s.LASTLOG) + " Days");
    Write(bulletin, RuleLine());

    host::RecordFile boards;
    run_error::CheckOutcome(
        host::OpenRecordFile(boards, node_status::BoardFilePath, base_table::kBoardRecordSize));
    uint8_t record[base_table::kBoardRecordSize];
    // A NUMBASES of 500 is held to the 301 slots, and one of 0 or less makes the loop run not at
    // all.
    int lastRank = std::min<int>(s.NUMBASES, base_table::kBaseSlots);
    int listed = 0;
    for (int rank = 1; rank <= lastRank; ++rank) {
        BaseSlot& slot = base_table::Slot(rank);
        // A slot passed over still uses up its rank and its share of NUMBASES: with 20 allowed and
        // 3 of those slots not listed, 17 lines are written and the numbers show gaps.
        if (!Listed(slot)) continue;
        ++listed;
        // The rank does not give the record's place in the file once the table has been sorted;
        // recordNumber leads back to it.
        run_error::CheckOutcome(host::SeekRecord(boards, slot.recordNumber));
        run_error::CheckOutcome(host::ReadRecord(boards, record));
        // The slot's name in the BaseTable becomes the board's name as stored, colour codes and
        // all.
        slot.name = base_table::DecodeBoardRecord(record).name;
        Write(bulletin, RankLine(rank, slot));
    }
    if (listed == 0) NoteEmptyBulletin();

    Write(bulletin, RuleLine());
    Write(bulletin, Prefixed(std::string("PostPeak v") + identity::ProgramVersion + " " +
                             identity::ProgramEdition + " " + host::kSquare +
                             " Message base statistics for P.O.D. " + host::kSquare + " Released " +
                             identity::ReleaseDate));
    Write(bulletin, Prefixed("Copyright (C) 1994 The PostPeak developers"));
    // Closing is checked like the writes, since text still held in the buffer may reach the file
    // only now.
    run_error::CheckOutcome(host::CloseText(bulletin));

    // The end time has to be set before the report that follows.
    run_timer::NoteEndTime();  // sets the run timer's EndTime
    run_timer::WriteElapsedTimeReport();
}

}  // namespace bulletin_writer
