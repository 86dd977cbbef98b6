/*
 * Steps through up to five nodes and reads one status record for each to learn where its files
 * lie. ReadFirstNodeStatus must run first: it settles BoardFilePath for the whole run and sets
 * NodeNumber to 1. Each AdvanceToNextNode then replaces only LogDirectory and tells through
 * MoreNodes whether it moved.
 */
#include "bbsdata/node_status.h"

#include "bbsdata/counted_field.h"
#include "host/files/files_read.h"
#include "host/files/record_file.h"
#include "run/config.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_error.h"

namespace node_status {

uint8_t NodeNumber = 0;
bool MoreNodes = false;
std::string BoardFilePath;
std::string LogDirectory;

StatusFields DecodeStatusRecord(const uint8_t* record) {
    StatusFields fields;
    fields.boardDirectory =
        counted_field::CountedFieldAt(record, kBoardDirectoryOffset, kBoardDirectoryMaxLength);
    fields.dataDirectory =
        counted_field::CountedFieldAt(record, kDataDirectoryOffset, kDataDirectoryMaxLength);
    fields.useBoardDirectory = record[kUseBoardDirectoryOffset] != 0;
    return fields;
}

void AddTrailingBackslash(std::string& dir) {
    if (!dir.empty() && dir.back() == '\\') return;
    if (dir.size() >= 255) return;
    dir += '\\';
}

namespace {

uint8_t recordBuffer[kStatusRecordSize];

// Reads the status record of the node whose directory is dir into recordBuffer.
void ReadStatusFile(std::string& dir, bool clearWindowFirst) {
    AddTrailingBackslash(dir);  // dir is the node's entry of the settings' NodeDirectories
    host::RecordFile file;
    int opened = host::OpenRecordFile(file, dir + "STATUS.DAT", kStatusRecordSize);
    if (clearWindowFirst) console::ClearWindow();
    // The outcome of the open is held back until the window has been cleared, so a later node's
    // failure is raised on an empty window.
    run_error::CheckOutcome(opened);
    console::WriteText("[> Reading system status file from \"" + dir + "STATUS.DAT\".");
    colour_writer::NewLine();
    run_error::CheckOutcome(host::ReadRecord(file, recordBuffer));
    run_error::CheckOutcome(host::CloseRecordFile(file));
}

}  // namespace

void ReadFirstNodeStatus() {
    // Every node's status file is named now: the error report writes to none of them.
    for (std::string dir : config::Settings.NodeDirectories) {
        if (dir == "UNDEFINED") continue;
        // dir is a copy, so the settings' entry gets its backslash only once ReadStatusFile
        // reaches that node.
        AddTrailingBackslash(dir);
        host::NoteFileNamed(dir + "STATUS.DAT");
    }
    ReadStatusFile(config::Settings.NodeDirectories[0], false);
    StatusFields fields = DecodeStatusRecord(recordBuffer);
    BoardFilePath = fields.useBoardDirectory ? fields.boardDirectory : fields.dataDirectory;
    // The directory is joined as stored, without adding a backslash.
    BoardFilePath = (BoardFilePath + "MBOARDS.DAT").substr(0, 255);
    host::NoteFileNamed(BoardFilePath);
    LogDirectory = fields.dataDirectory;
    NodeNumber = 1;
}

void AdvanceToNextNode() {
    MoreNodes = false;
    if (NodeNumber >= 5) return;
    // NodeNumber counts from 1 and the entries from 0, so this index is already the next node: at
    // node 1, entry 1 belongs to node 2. An undefined entry ends the stepping even if later ones
    // are defined.
    if (config::Settings.NodeDirectories[NodeNumber] == "UNDEFINED") return;
    MoreNodes = true;
    ++NodeNumber;
    ReadStatusFile(config::Settings.NodeDirectories[NodeNumber - 1], true);
    LogDirectory = DecodeStatusRecord(recordBuffer).dataDirectory;
}

}  // namespace node_status
