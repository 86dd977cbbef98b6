#include "bbsdata/node_status.h"

#include "bbsdata/counted_field.h"
#include "host/record_file.h"
#include "run/config.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_error.h"

StatusFields DecodeStatusRecord(const uint8_t* record) {
    StatusFields fields;
    fields.boardDirectory = CountedFieldAt(record, 762, 51);
    fields.dataDirectory = CountedFieldAt(record, 814, 255);
    fields.useBoardDirectory = record[3636] != 0;
    return fields;
}

void AddTrailingBackslash(std::string& dir) {
    if (!dir.empty() && dir.back() == '\\') return;
    if (dir.size() >= 255) return;
    dir += '\\';
}

namespace node_status {

uint8_t NodeNumber = 0;
bool MoreNodes = false;
std::string BoardFilePath;
std::string LogDirectory;

namespace {

uint8_t recordBuffer[kStatusRecordSize];

// Reads the status record of the node whose directory is dir into recordBuffer.
void ReadStatusFile(std::string& dir, bool clearWindowFirst) {
    AddTrailingBackslash(dir);
    host::RecordFile file;
    int opened = host::OpenRecordFile(file, dir + "STATUS.DAT", kStatusRecordSize);
    if (clearWindowFirst) console::ClearWindow();
    CheckOutcome(opened);
    console::WriteText("[> Reading system status file from \"" + dir + "STATUS.DAT\".");
    NewLine();
    CheckOutcome(host::ReadRecord(file, recordBuffer));
    CheckOutcome(host::CloseRecordFile(file));
}

}  // namespace

void ReadFirstNodeStatus() {
    ReadStatusFile(config::Settings.NodeDirectories[0], false);
    StatusFields fields = DecodeStatusRecord(recordBuffer);
    BoardFilePath = fields.useBoardDirectory ? fields.boardDirectory : fields.dataDirectory;
    BoardFilePath = (BoardFilePath + "MBOARDS.DAT").substr(0, 255);
    LogDirectory = fields.dataDirectory;
    NodeNumber = 1;
}

void AdvanceToNextNode() {
    MoreNodes = false;
    if (NodeNumber >= 5) return;
    if (config::Settings.NodeDirectories[NodeNumber] == "UNDEFINED") return;
    MoreNodes = true;
    ++NodeNumber;
    ReadStatusFile(config::Settings.NodeDirectories[NodeNumber - 1], true);
    LogDirectory = DecodeStatusRecord(recordBuffer).dataDirectory;
}

}  // namespace node_status
