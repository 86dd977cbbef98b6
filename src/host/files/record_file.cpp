/*
 * Reads records of one fixed size from a regular file through the handle, record size and paths
 * kept in RecordFile. Opening maps the DOS path to a host path and fills these in; seeking turns a
 * record number into a byte offset, and each full read leaves the file at the next record. A
 * handle of kNoHandle means not open, which the other operations answer with kFileNotOpen. Host
 * errors are noted with both paths.
 */
#include "host/files/record_file.h"

#include <cstdint>

#include "host/files/dos_path.h"
#include "host/files/failure_note.h"
#include "host/files/open_checked.h"
#include "host/os/host_errors.h"
#include "host/os/run_codes.h"

namespace host {

// Covers a file that was never closed; an error in closing is reported only by CloseRecordFile.
RecordFile::~RecordFile() {
    file_io::LetGo(handle);
}

// The path is mapped before the earlier opening is let go, so a path that maps to nothing leaves
// that opening as it was. recordSize must not be 0, as RecordCount divides by it.
int OpenRecordFile(RecordFile& file, const std::string& path, size_t recordSize) {
    std::string hostPath;
    if (int code = HostPathOf(path, hostPath)) return NoteOperation(code, "opening", path);
    file_io::LetGo(file.handle);  // a file opened again lets go of the earlier opening
    file_io::FileInfo info;
    // A directory, a device or a pipe holds no records.
    if (int code = OpenChecked(hostPath, FileKinds::RegularOnly, file.handle, info)) {
        return NoteOperation(code, "opening", path);
    }
    // Set only once the file is open.
    file.recordSize = recordSize;
    file.dosPath = path;
    file.hostPath = hostPath;
    return 0;
}

int RecordCount(RecordFile& file, int32_t& count) {
    if (file.handle == file_io::kNoHandle) return kFileNotOpen;
    file_io::FileInfo info;
    if (int error = file_io::Stat(file.handle, info)) {
        return NoteHostFailure(ReadErrorCode(error), "measuring", file.dosPath, file.hostPath,
                               error);
    }
    int64_t records = info.size / static_cast<int64_t>(file.recordSize);
    // Held at INT32_MAX, since a larger count would not fit the result.
    count = records > INT32_MAX ? INT32_MAX : static_cast<int32_t>(records);
    return 0;
}

// Records count from 0. A record past the end is not refused here; the read that follows reports
// it.
int SeekRecord(RecordFile& file, int32_t record) {
    if (file.handle == file_io::kNoHandle) return kFileNotOpen;
    if (record < 0) return kRangeCheck;
    // Widened before multiplying: record 500000000 of 5 bytes lies at 2500000000, beyond 32 bits.
    int64_t offset = static_cast<int64_t>(record) * static_cast<int64_t>(file.recordSize);
    if (int error = file_io::Seek(file.handle, offset)) {
        return NoteHostFailure(ReadErrorCode(error), "seeking in", file.dosPath, file.hostPath,
                               error);
    }
    return 0;
}

// cppcheck-suppress constParameter ; reading moves the file's position, which the host keeps
int ReadRecord(RecordFile& file, uint8_t* record) {
    // The buffer must have room for recordSize bytes.
    if (file.handle == file_io::kNoHandle) return kFileNotOpen;
    size_t got = 0;
    if (int error = file_io::ReadFull(file.handle, record, file.recordSize, got)) {
        return NoteHostFailure(ReadErrorCode(error), "reading", file.dosPath, file.hostPath, error);
    }
    if (got == file.recordSize) return 0;
    // In an 8-byte file of 5-byte records, reading record 1 gets 3 bytes and is noted as ending 3
    // bytes into a 5-byte record.
    std::string reason = got == 0 ? "the record lies past the end of the file"
                                  : "the file ends " + std::to_string(got) + " bytes into a " +
                                        std::to_string(file.recordSize) + "-byte record";
    return NoteFailure(kDiskReadError, "reading", file.dosPath, file.hostPath, reason);
}

int CloseRecordFile(RecordFile& file) {
    if (file.handle == file_io::kNoHandle) return kFileNotOpen;
    if (int error = file_io::Close(file.handle)) {
        return NoteHostFailure(ReadErrorCode(error), "closing", file.dosPath, file.hostPath, error);
    }
    return 0;
}

}  // namespace host
