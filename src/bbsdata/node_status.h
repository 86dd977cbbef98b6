// Each node's STATUS.DAT: where MBOARDS.DAT lies (node 1 only) and where the node's sysop logs lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The three fields of a StatusRecord that the run uses.
struct StatusFields {
    std::string boardDirectory;  // at most 51 characters
    std::string dataDirectory;   // at most 255 characters
    bool useBoardDirectory = false;
};

namespace node_status {

constexpr size_t kStatusRecordSize = 6253;
// Where the three fields that the run reads lie in a StatusRecord; the two directories are counted
// texts (a length byte, then the characters) of at most so many characters.
constexpr size_t kBoardDirectoryOffset = 762;
constexpr size_t kBoardDirectoryMaxLength = 51;  // it ends where the data directory begins
constexpr size_t kDataDirectoryOffset = 814;
constexpr size_t kDataDirectoryMaxLength = 255;
constexpr size_t kUseBoardDirectoryOffset = 3636;

StatusFields DecodeStatusRecord(const uint8_t* record);

// Appends a backslash unless the text ends in one; a text of 255 characters stays as it is.
void AddTrailingBackslash(std::string& dir);

extern uint8_t NodeNumber;
extern bool MoreNodes;
extern std::string BoardFilePath;
extern std::string LogDirectory;

void ReadFirstNodeStatus();
// Moves to the next defined node, if any, and reads its status record.
void AdvanceToNextNode();

}  // namespace node_status
