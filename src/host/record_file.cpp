/*
 * Reads fixed-size records from a regular file through a POSIX descriptor; calls return 0 on
 * success and an error code otherwise. Opening stores the descriptor and record size that
 * counting, seeking and reading rely on, and a read goes on from wherever the last seek or read
 * left the offset. While the descriptor is negative, these calls and closing return 103.
 */
#include "host/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "host/dos_path.h"
#include "host/fault_seam.h"
#include "host/host_errors.h"

namespace host {

RecordFile::~RecordFile() {
    if (fd >= 0) close(fd);
}

// A path that cannot be mapped leaves an earlier opening in place; any later failure leaves file
// closed, with fd at -1.
int OpenRecordFile(RecordFile& file, const std::string& path, size_t recordSize) {
    std::string hostPath;
    if (int code = HostPathOf(path, hostPath)) return code;
    if (file.fd >= 0) {  // a file opened again lets go of the earlier opening
        close(file.fd);
        file.fd = -1;
    }
    if (int injected = InjectedFault(FileOp::Open, hostPath)) return OpenErrorCode(injected);
    // O_NONBLOCK keeps the open of a pipe without a writer from waiting; the regular-file check
    // below then turns it away.
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return OpenErrorCode(errno);
    struct stat info {};
    int code = 0;
    if (int injected = InjectedFault(FileOp::Size, fd)) {
        code = ReadErrorCode(injected);
    } else if (fstat(fd, &info) != 0) {
        code = ReadErrorCode(errno);
    } else if (!S_ISREG(info.st_mode)) {
        code = 5;  // a directory, a device or a pipe holds no records
    }
    // file.fd does not hold the descriptor yet, so the destructor would not close it.
    if (code != 0) {
        close(fd);
        return code;
    }
    file.fd = fd;
    file.recordSize = recordSize;
    return 0;
}

int RecordCount(RecordFile& file, int32_t& count) {
    if (file.fd < 0) return 103;
    if (int injected = InjectedFault(FileOp::Size, file.fd)) return ReadErrorCode(injected);
    struct stat info {};
    if (fstat(file.fd, &info) != 0) return ReadErrorCode(errno);
    // Whole records only: 1000 bytes in records of 300 count as 3. recordSize must not be 0.
    off_t records = info.st_size / static_cast<off_t>(file.recordSize);
    count = records > INT32_MAX ? INT32_MAX : static_cast<int32_t>(records);
    return 0;
}

int SeekRecord(RecordFile& file, int32_t record) {
    if (file.fd < 0) return 103;
    if (int injected = InjectedFault(FileOp::Seek, file.fd)) return ReadErrorCode(injected);
    if (record < 0) return 201;
    // Records count from 0, so record 3 of 128 bytes starts at byte 384. Seeking past the end
    // succeeds; the next read then returns 100.
    off_t offset = static_cast<off_t>(record) * static_cast<off_t>(file.recordSize);
    if (lseek(file.fd, offset, SEEK_SET) < 0) return ReadErrorCode(errno);
    return 0;
}

// record needs room for recordSize bytes. A read may deliver fewer than asked, hence the loop; a
// file ending inside a record gives 100 with the buffer partly overwritten.
int ReadRecord(RecordFile& file, uint8_t* record) {
    if (file.fd < 0) return 103;
    size_t done = 0;
    while (done < file.recordSize) {
        if (int injected = InjectedFault(FileOp::Read, file.fd)) return ReadErrorCode(injected);
        ssize_t n = read(file.fd, record + done, file.recordSize - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadErrorCode(errno);
        if (n == 0) return 100;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int CloseRecordFile(RecordFile& file) {
    if (file.fd < 0) return 103;
    // The descriptor is closed even when a fault is injected, and fd is cleared before either
    // error returns, so the destructor cannot close it twice.
    int injected = InjectedFault(FileOp::Close, file.fd);
    int closed = close(file.fd);
    file.fd = -1;
    if (injected != 0) return ReadErrorCode(injected);
    if (closed != 0) return ReadErrorCode(errno);
    return 0;
}

}  // namespace host
