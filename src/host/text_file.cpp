#include "host/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/dos_path.h"
#include "host/fault_seam.h"
#include "host/host_errors.h"

namespace host {

namespace {

constexpr size_t kDefaultBuffer = 128;
constexpr uint8_t kEndOfFile = 26;

// The errno of a fault injected in place of the call; 0 when the call may go ahead.
int Fault(FileOp op, const std::string& path) {
    return InjectedFault(op, path);
}
int Fault(FileOp op, int fd) {
    return InjectedFault(op, fd);
}

void UseBuffer(TextFile& file, uint8_t* buffer, size_t capacity) {
    if (buffer != nullptr && capacity > 0) {
        file.buffer = buffer;
        file.capacity = capacity;
    } else {
        file.ownBuffer.assign(kDefaultBuffer, 0);
        file.buffer = file.ownBuffer.data();
        file.capacity = kDefaultBuffer;
    }
    file.position = 0;
    file.end = 0;
    file.physicalEnd = false;
}

int Refill(TextFile& file) {
    if (file.position < file.end || file.physicalEnd) return 0;
    if (int injected = Fault(FileOp::Read, file.fd)) return ReadErrorCode(injected);
    ssize_t n;
    do {
        n = read(file.fd, file.buffer, file.capacity);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return ReadErrorCode(errno);
    file.position = 0;
    file.end = static_cast<size_t>(n);
    if (n == 0) file.physicalEnd = true;
    return 0;
}

int WriteOut(TextFile& file, FileOp op) {
    size_t done = 0;
    while (done < file.position) {
        if (int injected = Fault(op, file.fd)) return WriteErrorCode(injected);
        ssize_t n = write(file.fd, file.buffer + done, file.position - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return WriteErrorCode(errno);
        if (n == 0) return 101;
        done += static_cast<size_t>(n);
    }
    file.position = 0;
    return 0;
}

int Resolve(const std::string& path, std::string& hostPath) {
    return HostPathOf(path, hostPath);
}

int OpenOutput(TextFile& file, const std::string& hostPath, int flags, uint8_t* buffer,
               size_t capacity) {
    if (int injected = Fault(FileOp::Create, hostPath)) return OpenErrorCode(injected);
    int fd = open(hostPath.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return OpenErrorCode(errno);
    file.fd = fd;
    file.output = true;
    UseBuffer(file, buffer, capacity);
    return 0;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a dangling symbolic link points (relative to its directory); the path itself otherwise.
std::string LinkTarget(const std::string& path) {
    char link[PATH_MAX];
    ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
    if (n <= 0) return path;
    std::string target(link, static_cast<size_t>(n));
    return target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
}

mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TextFile::~TextFile() {
    if (fd >= 0) close(fd);
    if (!temporaryPath.empty()) unlink(temporaryPath.c_str());
}

int OpenTextForReading(TextFile& file, const std::string& path, FileKinds kinds, uint8_t* buffer,
                       size_t capacity) {
    std::string hostPath;
    if (int code = Resolve(path, hostPath)) return code;
    if (int injected = Fault(FileOp::Open, hostPath)) return OpenErrorCode(injected);
    // Non-blocking, so that a pipe with no writer cannot hold the run; cleared once it is open.
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return OpenErrorCode(errno);
    struct stat info {};
    int code = 0;
    if (int injected = Fault(FileOp::Size, fd)) {
        code = ReadErrorCode(injected);
    } else if (fstat(fd, &info) != 0) {
        code = ReadErrorCode(errno);
    } else if (S_ISDIR(info.st_mode) ||
               (kinds == FileKinds::RegularOnly && !S_ISREG(info.st_mode))) {
        code = 5;
    }
    if (code != 0) {
        close(fd);
        return code;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.fd = fd;
    file.output = false;
    UseBuffer(file, buffer, capacity);
    return 0;
}

int ReadTextLine(TextFile& file, std::string& line, size_t maxLength, LineEnds ends) {
    line.clear();
    for (;;) {
        if (int code = Refill(file)) return code;
        if (file.physicalEnd) return 0;
        const uint8_t* start = file.buffer + file.position;
        const uint8_t* stop = file.buffer + file.end;
        const uint8_t* p = start;
        while (p < stop && *p != '\r' && *p != kEndOfFile &&
               !(*p == '\n' && ends == LineEnds::DosOrLf)) {
            ++p;
        }
        size_t room = maxLength - line.size();
        size_t take = std::min(room, static_cast<size_t>(p - start));
        line.append(reinterpret_cast<const char*>(start), take);
        file.position = static_cast<size_t>(p - file.buffer);
        if (p == stop) continue;
        if (*p == kEndOfFile) return 0;  // left in place: the end test sees it
        ++file.position;
        if (*p == '\r') {
            if (int code = Refill(file)) return code;
            if (!file.physicalEnd && file.buffer[file.position] == '\n') ++file.position;
        }
        return 0;
    }
}

int TextAtEnd(TextFile& file, bool& atEnd) {
    if (int code = Refill(file)) return code;
    atEnd = file.physicalEnd || file.buffer[file.position] == kEndOfFile;
    return 0;
}

int ReadTextBlock(TextFile& file, const uint8_t*& data, size_t& size) {
    if (int code = Refill(file)) return code;
    data = file.buffer + file.position;
    size = file.end - file.position;
    file.position = file.end;
    return 0;
}

int CreateNewText(TextFile& file, const std::string& path, uint8_t* buffer, size_t capacity) {
    std::string hostPath;
    if (int code = Resolve(path, hostPath)) return code;
    return OpenOutput(file, hostPath, O_CREAT | O_EXCL, buffer, capacity);  // EEXIST gives 5
}

int CreateTextReplacing(TextFile& file, const std::string& path, uint8_t* buffer, size_t capacity) {
    std::string hostPath;
    if (int code = Resolve(path, hostPath)) return code;
    struct stat info {};
    if (int injected = Fault(FileOp::Size, hostPath)) return ReadErrorCode(injected);
    bool exists = stat(hostPath.c_str(), &info) == 0;
    // Only an absent target may be taken for a new one; anything else would lose its mode.
    if (!exists && errno != ENOENT) return ReadErrorCode(errno);
    if (exists && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) return 5;
        return OpenOutput(file, hostPath, O_TRUNC, buffer, capacity);
    }
    // A symbolic link keeps pointing where it did: the file it names is the one replaced.
    std::string target;
    if (char* real = realpath(hostPath.c_str(), nullptr)) {
        target = real;
        std::free(real);
    } else {
        target = LinkTarget(hostPath);  // a link to a bulletin not written yet
    }
    if (int injected = Fault(FileOp::Create, target)) return OpenErrorCode(injected);
    std::string pattern = DirectoryOf(target) + "/." + NameOf(target) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        // mkostemp says ENOENT for a missing directory, not for a missing file.
        return errno == ENOENT ? 3 : OpenErrorCode(errno);
    }
    // The bulletin must stay readable to the BBS as the file it replaces was.
    int code = Fault(FileOp::Create, fd);
    if (code != 0 || fchmod(fd, exists ? (info.st_mode & 07777) : NewFileMode()) != 0) {
        code = OpenErrorCode(code != 0 ? code : errno);
        close(fd);
        unlink(name.data());
        return code;
    }
    file.fd = fd;
    file.output = true;
    file.temporaryPath = name.data();
    file.targetPath = target;
    UseBuffer(file, buffer, capacity);
    return 0;
}

int OpenTextForAppend(TextFile& file, const std::string& path) {
    std::string hostPath;
    if (int code = Resolve(path, hostPath)) return code;
    if (int injected = Fault(FileOp::Open, hostPath)) return OpenErrorCode(injected);
    int fd = open(hostPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return OpenErrorCode(errno);
    auto fail = [fd](int code) {
        close(fd);
        return code;
    };
    struct stat info {};
    if (int injected = Fault(FileOp::Size, fd)) return fail(ReadErrorCode(injected));
    if (fstat(fd, &info) != 0) return fail(ReadErrorCode(errno));
    if (!S_ISREG(info.st_mode)) return fail(5);
    off_t length = info.st_size;
    off_t tailStart = length > 128 ? length - 128 : 0;
    uint8_t tail[128];
    if (int injected = Fault(FileOp::Read, fd)) return fail(ReadErrorCode(injected));
    ssize_t n = pread(fd, tail, static_cast<size_t>(length - tailStart), tailStart);
    if (n < 0) return fail(ReadErrorCode(errno));
    if (const void* mark = std::memchr(tail, kEndOfFile, static_cast<size_t>(n))) {
        length = tailStart + (static_cast<const uint8_t*>(mark) - tail);
        // Cutting the file sets its size.
        if (int injected = Fault(FileOp::Size, fd)) return fail(WriteErrorCode(injected));
        if (ftruncate(fd, length) != 0) return fail(WriteErrorCode(errno));
    }
    if (int injected = Fault(FileOp::Seek, fd)) return fail(ReadErrorCode(injected));
    if (lseek(fd, length, SEEK_SET) < 0) return fail(ReadErrorCode(errno));
    file.fd = fd;
    file.output = true;
    UseBuffer(file, nullptr, 0);
    return 0;
}

int WriteTextBytes(TextFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        if (file.position == file.capacity) {
            if (int code = WriteOut(file, FileOp::Write)) return code;
        }
        size_t take = std::min(bytes.size(), file.capacity - file.position);
        std::memcpy(file.buffer + file.position, bytes.data(), take);
        file.position += take;
        bytes.remove_prefix(take);
    }
    return 0;
}

int WriteTextLine(TextFile& file, std::string_view line) {
    if (int code = WriteTextBytes(file, line)) return code;
    return WriteTextBytes(file, "\r\n");
}

int FlushText(TextFile& file) {
    if (!file.output) return 0;
    if (int code = WriteOut(file, FileOp::Flush)) return code;
    return 0;
}

int CloseText(TextFile& file) {
    if (file.fd < 0) return 103;
    int code = 0;
    if (file.output) code = WriteOut(file, FileOp::Flush);
    if (code == 0 && !file.temporaryPath.empty()) {
        int injected = Fault(FileOp::Flush, file.fd);
        if (injected != 0 || fsync(file.fd) != 0)
            code = WriteErrorCode(injected ? injected : errno);
    }
    int injected = Fault(FileOp::Close, file.fd);
    int closed = close(file.fd);
    file.fd = -1;
    if (code == 0 && (injected != 0 || closed != 0)) {
        code = file.output ? WriteErrorCode(injected ? injected : errno)
                           : ReadErrorCode(injected ? injected : errno);
    }
    if (code == 0 && !file.temporaryPath.empty()) {
        int renameFault = Fault(FileOp::Rename, file.targetPath);
        if (renameFault != 0 || rename(file.temporaryPath.c_str(), file.targetPath.c_str()) != 0) {
            code = RenameErrorCode(renameFault ? renameFault : errno);
        } else {
            file.temporaryPath.clear();
        }
    }
    if (code != 0 && !file.temporaryPath.empty()) {
        unlink(file.temporaryPath.c_str());
        file.temporaryPath.clear();
    }
    return code;
}

}  // namespace host
