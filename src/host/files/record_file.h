// Files of fixed-size records, read by record number. Every operation returns 0 or the program's
// run-time error code (run_codes.h). Path texts are DOS-form (see dos_path.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/os/file_io.h"

namespace host {

struct RecordFile {
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    file_io::Handle handle = file_io::kNoHandle;
    size_t recordSize = 0;
    std::string dosPath;  // as opened, and the host path it maps to: for a failure's note
    std::string hostPath;
};

int OpenRecordFile(RecordFile& file, const std::string& path, size_t recordSize);
// Whole records in the file: its length divided by the record size, rounded down.
int RecordCount(RecordFile& file, int32_t& count);
int SeekRecord(RecordFile& file, int32_t record);
// A short read is kDiskReadError.
int ReadRecord(RecordFile& file, uint8_t* record);
int CloseRecordFile(RecordFile& file);

}  // namespace host
