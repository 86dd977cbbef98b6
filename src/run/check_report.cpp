/*
 * Gathers what a configuration check finds while the run's steps go by, then writes it up as text.
 * NoteNode adds an entry for a scanned node, JudgeWrites or JudgeTargets keeps the verdicts on the
 * output files, and ReportText joins these with the settings, boards and warnings that other
 * modules still hold. The findings live in file-level variables that nothing here clears, so they
 * describe one check per process. ReportText comes last and leaves out the sections whose step was
 * not reached.
 */
#include "run/check_report.h"

#include <algorithm>
#include <set>
#include <vector>

#include "bbsdata/base_table.h"
#include "bbsdata/node_status.h"
#include "bulletin/bulletin_writer.h"
#include "counting/log_scanner.h"
#include "host/files/path_on_host.h"
#include "host/files/record_file.h"
#include "host/files/write_verdict.h"
#include "host/screen/cp437.h"
#include "run/config.h"
#include "support/error_reporter.h"
#include "support/run_error.h"
#include "support/warnings.h"

namespace check_report {

namespace {

// A copy of one node's values, taken because the modules they come from hold only the current
// node's.
struct NodeFindings {
    int node = 0;
    std::string statusPath;    // DOS path
    std::string logDirectory;  // DOS path, as the node's STATUS.DAT gives it
    log_scanner::DaysFound days;
    int64_t posts = 0;  // post lines that named a board selected
};

std::vector<NodeFindings> nodes;
// The count over the nodes noted so far, which NoteNode subtracts to find one node's share.
int64_t postsSoFar = 0;
bool ranked = false;         // the steps all passed, to the ranking
bool targetsJudged = false;  // the bulletin and RUNERROR.LOG were judged
host::WriteVerdict bulletin;
host::WriteVerdict errorLog;

// Every post line adds one to each slot of its base's name, so a name borne by several slots
// counts once here.
int64_t PostLinesCounted() {
    std::set<std::string> names;
    int64_t total = 0;
    for (const BaseSlot& slot : base_table::BaseTable) {
        // The insert fails for a name already met: two slots of one name with 5 posts each add 5,
        // not 10. The areaKind test comes first, so a slot passed over does not use up its name.
        if (slot.areaKind != 0 && names.insert(slot.name).second) total += slot.postCount;
    }
    return total;
}

// Names and settings are DOS text in code page 437 and pass through here on their way into the
// report; paths go through PathOnHost instead.
std::string Shown(const std::string& dosText) {
    return host::Cp437Text(dosText);
}

// SYSOP.LOG, SYSOP2.LOG to SYSOP5.LOG: runs of days as the names of their first and last logs.
std::string DayNames(const std::vector<int>& days) {
    std::string text;
    // Each pass takes one run and moves i past it: days 1, 2, 3 and 5 give "1 to 3", then "5"
    // alone. The days must ascend without repeats, or a run breaks early.
    for (size_t i = 0; i < days.size();) {
        size_t j = i;
        while (j + 1 < days.size() && days[j + 1] == days[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += log_scanner::LogFileName(days[i]);
        if (j > i) text += " to " + log_scanner::LogFileName(days[j]);
        i = j + 1;
    }
    return text;
}

std::string SourceOf(std::string_view keyword) {
    int line = config::LineThatSet(keyword);
    return line > 0 ? "line " + std::to_string(line) : "default";
}

void AddSettings(std::string& out) {
    out += "Settings (the line that set each, or the default):\n";
    for (std::string_view keyword : config::KeywordWords()) {
        std::string source = SourceOf(keyword);
        if (keyword == "MAINBBSDIR") continue;    // told with NODE1BBSDIR, which it sets
        if (keyword == "NOGLOBALFLAG") continue;  // told with USEFLAG, as the flag letters
        std::string name(keyword);
        if (keyword == "NODE1BBSDIR") {
            int main = config::LineThatSet("MAINBBSDIR");
            if (main > config::LineThatSet("NODE1BBSDIR")) {
                name = "NODE1BBSDIR (MAINBBSDIR)";
                source = "line " + std::to_string(main);
            }
        }
        if (keyword == "USEFLAG") {
            name = "flag letters counted (NOGLOBALFLAG, USEFLAG)";
            // Both keywords shape the one set of letters, so the later of their lines is told;
            // "default" needs both to be unset.
            int line =
                std::max(config::LineThatSet("NOGLOBALFLAG"), config::LineThatSet("USEFLAG"));
            source = line > 0 ? "last set on line " + std::to_string(line) : "default";
        }
        std::string value = Shown(config::SettingText(keyword));
        out += "  " + name + " ";
        out += value.empty() ? "(none)" : value;
        out += "  [" + source + "]\n";
    }
}

void AddNodes(std::string& out) {
    const RunSettings& s = config::Settings;
    for (const NodeFindings& found : nodes) {
        out += "Node " + std::to_string(found.node) + ":\n";
        out += "  STATUS.DAT: " + host::PathOnHost(found.statusPath) + "\n";
        // The board file is told once, under node 1, from values read when the report is made, not
        // from the node's findings.
        if (found.node == 1) {
            out += "  MBOARDS.DAT: " + host::PathOnHost(node_status::BoardFilePath) + ", " +
                   std::to_string(base_table::Tally.boards) + " boards read\n";
        }
        out += "  sysop logs in: " + host::PathOnHost(found.logDirectory) + "\n";
        // The range is what the settings ask for; the lists after it are what the scan met, each
        // left out when empty.
        std::string range = log_scanner::LogFileName(s.FIRSTLOG);
        if (s.LASTLOG != s.FIRSTLOG) range += " to " + log_scanner::LogFileName(s.LASTLOG);
        out += "  logs " + range + ": " + std::to_string(found.days.read.size()) + " read";
        if (!found.days.read.empty()) out += " (" + DayNames(found.days.read) + ")";
        if (!found.days.absent.empty()) out += "; not there: " + DayNames(found.days.absent);
        if (!found.days.unreadable.empty()) {
            out += "; there but unreadable: " + DayNames(found.days.unreadable);
        }
        out += "\n  post lines to the boards selected: " + std::to_string(found.posts) + "\n";
    }
}

std::string KindText(uint8_t kind) {
    switch (kind) {
        case 1:
            return "local";
        case 2:
            return "echo";
        case 3:
            return "net";
        case 4:
            return "group";
        default:
            return "kind " + std::to_string(kind);
    }
}

// Why a board is not selected, in the order the selection tests it; empty when it is.
std::string NotSelectedBecause(const BoardFields& board) {
    static const char* const kKindKeywords[] = {"USELOCAL", "USEECHO", "USENET", "USEGROUP"};
    if (!base_table::AreaKindEnabled(board.areaKind)) {
        // The range test also guards the keyword table, which is indexed by kind less one: echo,
        // kind 2, finds USEECHO at index 1, while kind 0 would reach before the table.
        if (board.areaKind >= 1 && board.areaKind <= 4) {
            return KindText(board.areaKind) + " boards are not counted (no " +
                   kKindKeywords[board.areaKind - 1] + ")";
        }
        return "no keyword counts boards of kind " + std::to_string(board.areaKind);
    }
    // A level equal to TOPSL passes: with TOPSL 50, level 50 is counted and 51 is not.
    if (static_cast<int>(board.level) > config::Settings.TOPSL) {
        return "its level " + std::to_string(board.level) + " is above TOPSL " +
               std::to_string(config::Settings.TOPSL);
    }
    if (!base_table::BoardFlagAllowed(board.flagLetter)) {
        std::string letter = Shown(std::string(1, static_cast<char>(board.flagLetter)));
        // The codes 64 to 95 run from @ to _, so a small letter such as a (97) is told as one that
        // USEFLAG cannot add.
        if (board.flagLetter < 64 || board.flagLetter > 95) {
            return "its flag " + letter + " is none that USEFLAG can add (@, A to Z, [ \\ ] ^ _)";
        }
        return "its flag " + letter + " is not counted (USEFLAG " + letter + " would count it)";
    }
    return "";
}

void AddBoards(std::string& out) {
    out += "Boards of MBOARDS.DAT: " + std::to_string(base_table::Tally.selected) + " of " +
           std::to_string(base_table::Tally.boards) + " selected\n";
    int record = 0;
    // The heading's count comes from the tally, but each reason is worked out afresh from the
    // settings. NotSelectedBecause must therefore keep in step with the real selection, or these
    // lines contradict the heading.
    for (const BoardFields& board : base_table::BoardsRead) {
        std::string flag = Shown(std::string(1, static_cast<char>(board.flagLetter)));
        std::string why = NotSelectedBecause(board);
        out += "  record " + std::to_string(record++) + " " +
               Shown(base_table::StripColourCodes(board.name)) + " (" + KindText(board.areaKind) +
               ", level " + std::to_string(board.level) + ", flag " + flag +
               "): " + (why.empty() ? "selected" : "not selected: " + why) + "\n";
    }
}

void AddRanks(std::string& out) {
    // NUMBASES may ask for more ranks than there are slots; the smaller number keeps Slot within
    // the table.
    int lastRank = std::min<int>(config::Settings.NUMBASES, base_table::kBaseSlots);
    // The lines are gathered apart because the heading before them needs their number.
    std::string lines;
    int listed = 0;
    for (int rank = 1; rank <= lastRank; ++rank) {
        const BaseSlot& slot = base_table::Slot(rank);
        // A slot passed over keeps its rank: if rank 2 is not listed, the lines read 1 and 3 and
        // the heading says 2 bases.
        if (!bulletin_writer::Listed(slot)) continue;
        ++listed;
        lines += "  " + std::to_string(rank) + ". " + Shown(slot.name) + ": " +
                 std::to_string(slot.postCount) + "\n";
    }
    out += "The bulletin would list " + std::to_string(listed) +
           (listed == 1 ? " base" : " bases") + (listed > 0 ? ":\n" : "\n") + lines;
}

std::string VerdictText(const host::WriteVerdict& verdict) {
    return verdict.code == 0
               ? verdict.text
               : "refused, run-time error " + std::to_string(verdict.code) + ": " + verdict.text;
}

}  // namespace

void NoteNode() {
    NodeFindings found;
    found.node = node_status::NodeNumber;
    // Nodes count from 1 and the directories from 0. The name is joined with no separator, so the
    // directory must already end in one.
    found.statusPath = config::Settings.NodeDirectories[found.node - 1] + "STATUS.DAT";
    found.logDirectory = node_status::LogDirectory;
    found.days = log_scanner::LastScanDays;
    // The slots' counts add up over the nodes: 120 after the first and 170 after the second give
    // the second 50. A node left out here would have its posts credited to the next one noted.
    int64_t counted = PostLinesCounted();
    found.posts = counted - postsSoFar;
    postsSoFar = counted;
    nodes.push_back(found);
}

int JudgeWrites() {
    // The bulletin is written with the board file open again for the names it lists, as the
    // bulletin writer reads them, while the new bulletin and its directory are held.
    host::WriteVerdict held = host::HoldBulletinTarget(config::Settings.OUTPUTFILE);
    int closed = 0;
    if (held.code == 0) {
        host::RecordFile boards;
        int opened =
            host::OpenRecordFile(boards, node_status::BoardFilePath, base_table::kBoardRecordSize);
        if (opened != 0) {
            // The hold is let go before CheckOutcome, which may end this call on a failure and
            // would otherwise leave the target held.
            host::LetGoOfBulletinTarget();
            run_error::CheckOutcome(opened);
        }
        closed = host::CloseRecordFile(boards);
    }
    // A failed close waits in its variable until the target is let go, for the same reason.
    host::LetGoOfBulletinTarget();
    run_error::CheckOutcome(closed);
    // If JudgeTargets came first, its verdicts stand: the fresh one is dropped, and the code
    // returned is the earlier one.
    if (!targetsJudged) {
        bulletin = held;
        errorLog = host::JudgeErrorLogTarget("RUNERROR.LOG");
        targetsJudged = true;
    }
    // Reached only when the board file raised no failure, so a check that fails above gets no
    // ranks in its report.
    ranked = true;
    bool listsAny = false;
    // The same bounds and test as in AddRanks, so the warning comes exactly when the report would
    // list 0 bases. Change the two together.
    for (int rank = 1; rank <= std::min<int>(config::Settings.NUMBASES, base_table::kBaseSlots);
         ++rank) {
        listsAny = listsAny || bulletin_writer::Listed(base_table::Slot(rank));
    }
    if (!listsAny) bulletin_writer::NoteEmptyBulletin();
    return bulletin.code;
}

void JudgeTargets() {
    if (targetsJudged) return;  // judged once, as the run meets them once
    // Unlike JudgeWrites, this does not open the board file and leaves the ranked flag alone.
    bulletin = host::JudgeBulletinTarget(config::Settings.OUTPUTFILE);
    errorLog = host::JudgeErrorLogTarget("RUNERROR.LOG");
    targetsJudged = true;
}

std::string ReportText(const std::string& failureLine, int exitCode) {
    std::string out = "PostPeak check of " + Shown(config::ConfigFileName) +
                      ": read as a run reads it, nothing written.\n";
    if (config::ConfigurationRead) AddSettings(out);
    AddNodes(out);
    // The boards and ranks wait for a first noted node; a check that failed before that shows
    // neither.
    if (!nodes.empty()) {
        AddBoards(out);
        if (ranked) AddRanks(out);
    }
    if (targetsJudged) {
        out += "Bulletin " + host::PathOnHost(config::Settings.OUTPUTFILE) + ": " +
               VerdictText(bulletin) + "\n";
        out += "Error log, written only when a run fails, " + host::PathOnHost("RUNERROR.LOG") +
               ": " + VerdictText(errorLog) + "\n";
    }
    const std::vector<std::string>& noted = warnings::Noted();
    // The total includes warnings that were not kept: 20 noted and 5 left out are told as 25, with
    // a closing line for the 5.
    out += "Warnings: " + std::to_string(noted.size() + warnings::LeftOut()) + "\n";
    for (const std::string& warning : noted) out += "  " + warning + "\n";
    if (warnings::LeftOut() > 0) {
        out += "  " + std::to_string(warnings::LeftOut()) + " more warnings left out\n";
    }
    // Only the first cause that applies is told: a failed step, then a refused bulletin, then exit
    // code 1, which with neither of the others means the stop at invalid values.
    if (!failureLine.empty()) {
        out += "A run would fail: " + failureLine + "\n";
    } else if (targetsJudged && bulletin.code != 0) {
        out += "A run would fail: run-time error " + std::to_string(bulletin.code) + ": " +
               error_reporter::ErrorDescription(bulletin.code) + ": the bulletin is refused (" +
               bulletin.text + ")\n";
    } else if (exitCode == 1) {
        out += "A run would stop at \"Invalid values!\" and write no bulletin.\n";
    }
    // The code is taken as given and not compared with the verdicts. The caller must pass on what
    // JudgeWrites returned, since a 0 here says that the bulletin would be written.
    out += "Exit code of a run: " + std::to_string(exitCode) +
           (exitCode == 0 ? " (the bulletin would be written)" : "") + "\n";
    return out;
}

}  // namespace check_report
