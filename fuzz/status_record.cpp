// STATUS.DAT of any size and content, read as the run reads node 1 and then node 2: a file
// shorter than one record is a read error (100) and nothing else is; the paths taken from it are
// the record's fields, their length bytes kept within the fields whatever they say.
//
// Input: the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/node_status.h"
#include "run/config.h"
#include "support.h"
#include "support/run_end.h"
#include "support/run_error.h"

namespace {

constexpr const char* kTarget = "status_record";

// A counted field read by hand: the length byte, at most capacity, then the characters.
std::string Field(const std::vector<uint8_t>& record, size_t offset, size_t capacity) {
    size_t length = std::min<size_t>(record[offset], capacity);
    return std::string(reinterpret_cast<const char*>(&record[offset + 1]), length);
}

// Runs one status read; returns the RunError code, 0 when none.
template <typename Step>
int Attempt(Step step) {
    try {
        step();
    } catch (const RunError& error) {
        return error.code;
    } catch (const RunStop& stop) {
        fuzz_support::Fail(kTarget, "the run stopped with " + std::to_string(stop.exitCode));
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> record(data, data + std::min(size, node_status::kStatusRecordSize));
    record.resize(node_status::kStatusRecordSize, 0);
    std::string board = Field(record, 762, 51);
    std::string logs = Field(record, 814, 255);
    bool useBoard = record[3636] != 0;

    StatusFields fields = node_status::DecodeStatusRecord(record.data());
    FUZZ_CHECK(fields.boardDirectory == board, kTarget, "boardDirectory is not the field");
    FUZZ_CHECK(fields.dataDirectory == logs, kTarget, "dataDirectory is not the field");
    FUZZ_CHECK(fields.useBoardDirectory == useBoard, kTarget, "useBoardDirectory is not the byte");

    fuzz_support::WriteScratchFile("STATUS.DAT", fuzz_support::AsText(data, size));
    fuzz_support::ResetProgramState();
    // The scratch path without its last "/": the reader adds the backslash itself.
    std::string dir = fuzz_support::ScratchDirectory();
    dir.pop_back();
    config::Settings.NodeDirectories[0] = dir;
    config::Settings.NodeDirectories[1] = dir + "\\";
    int expected = size < node_status::kStatusRecordSize ? 100 : 0;

    int first = Attempt([] { node_status::ReadFirstNodeStatus(); });
    FUZZ_CHECK(
        first == expected, kTarget,
        "node 1 of a " + std::to_string(size) + "-byte file ends with " + std::to_string(first));
    if (first != 0) return 0;
    FUZZ_CHECK(config::Settings.NodeDirectories[0] == dir + "\\", kTarget,
               "node 1's directory did not get its backslash");
    std::string boardFile = ((useBoard ? board : logs) + "MBOARDS.DAT").substr(0, 255);
    FUZZ_CHECK(node_status::BoardFilePath == boardFile, kTarget, "wrong BoardFilePath");
    FUZZ_CHECK(node_status::LogDirectory == logs, kTarget, "wrong LogDirectory for node 1");
    FUZZ_CHECK(node_status::NodeNumber == 1, kTarget, "node 1 is not node 1");

    node_status::LogDirectory.clear();
    int second = Attempt([] { node_status::AdvanceToNextNode(); });
    FUZZ_CHECK(second == 0, kTarget, "node 2 ends with " + std::to_string(second));
    FUZZ_CHECK(node_status::MoreNodes && node_status::NodeNumber == 2, kTarget,
               "node 2 was not reached");
    FUZZ_CHECK(node_status::LogDirectory == logs, kTarget, "wrong LogDirectory for node 2");
    FUZZ_CHECK(node_status::BoardFilePath == boardFile, kTarget, "node 2 moved BoardFilePath");
    return 0;
}
