/*
 * Buffered text files with DOS conventions: lines end in CR LF and byte 26 marks the end of the
 * text. One buffer serves both directions: when reading, the bytes from position to end are
 * unread; when writing, those before position wait to go out. A successful open finishes in
 * UseBuffer, which resets that state; reads then go through Refill and writes through WriteOut.
 * CreateTextReplacing normally writes to a temporary beside the target, and the target changes
 * only when CloseText renames the temporary over it.
 */
#include "host/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/dos_path.h"
#include "host/host_errors.h"
#include "host/run_codes.h"
#include "host/unfinished_output.h"

namespace host {

namespace {

constexpr size_t kDefaultBuffer = 128;
constexpr uint8_t kEndOfFile = 26;

// A caller's buffer is used in place, so it must outlive the file's use of it. The capacity never
// ends up zero, which WriteTextBytes needs to make progress and Refill needs to take an empty read
// as the end.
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
    file.readBefore = false;
}

// Does nothing while unread bytes remain, so readers call it before each look at the buffer. On
// success either a byte waits at position or physicalEnd is set.
int Refill(TextFile& file) {
    if (file.position < file.end || file.physicalEnd) return 0;
    size_t got = 0;
    size_t size = file.readBefore ? file.capacity : std::min(file.capacity, kFirstReadSize);
    file.readBefore = true;
    if (int error = file_io::ReadSome(file.handle, file.buffer, size, got)) {
        return ReadErrorCode(error);
    }
    file.position = 0;
    file.end = got;
    if (got == 0) file.physicalEnd = true;
    return 0;
}

// The position goes back to 0 only once the bytes are written; after an error they still count as
// pending.
int WriteOut(TextFile& file, file_io::WriteKind kind) {
    if (file.position == 0) return 0;
    if (int error = file_io::WriteAll(file.handle, file.buffer, file.position, kind)) {
        return WriteErrorCode(error);
    }
    file.position = 0;
    return 0;
}

int OpenOutput(TextFile& file, const std::string& hostPath, file_io::OpenMode mode, uint8_t* buffer,
               size_t capacity) {
    if (int error = file_io::Open(hostPath, mode, file.handle)) return OpenErrorCode(error);
    file.output = true;
    UseBuffer(file, buffer, capacity);
    return 0;
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/".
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
    std::string target;
    if (file_io::ReadLink(path, target) != 0 || target.empty()) return path;
    return target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
}

}  // namespace

// Without a CloseText first, buffered bytes are dropped and the temporary is removed, so the file
// it was to replace stays as it was.
TextFile::~TextFile() {
    file_io::LetGo(handle);
    if (!temporaryPath.empty()) {
        file_io::Remove(temporaryPath);
        ClearUnfinishedOutput();
    }
}

int OpenTextForReading(TextFile& file, const std::string& path, FileKinds kinds, uint8_t* buffer,
                       size_t capacity) {
    std::string hostPath;
    if (int code = HostPathOf(path, hostPath)) return code;
    file_io::FileInfo info;
    if (int code = OpenChecked(hostPath, file_io::OpenMode::Read, kinds, file.handle, info)) {
        return code;
    }
    file.output = false;
    UseBuffer(file, buffer, capacity);
    return 0;
}

int OpenTextForReadingIn(DosDirectory& directory, TextFile& file, const std::string& path,
                         uint8_t* buffer, size_t capacity) {
    std::string name;
    if (int code = EnterDirectoryOf(directory, path, name)) return code;
    file_io::FileInfo info;
    if (int code = OpenRegularIn(directory, name, file.handle, info)) return code;
    file.output = false;
    UseBuffer(file, buffer, capacity);
    return 0;
}

// Characters beyond maxLength are consumed but dropped: with 3, "abcdef" gives "abc" and the next
// call starts on the next line. The end of the file also returns 0, so only TextAtEnd tells it
// from an empty line.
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
        // No line end in this buffer: the line goes on in the next one.
        if (p == stop) continue;
        if (*p == kEndOfFile) return 0;  // left in place: the end test sees it
        ++file.position;
        if (*p == '\r') {
            // The CR may be the last byte buffered, with its LF still in the file. A CR without LF
            // ends the line too.
            if (int code = Refill(file)) return code;
            if (!file.physicalEnd && file.buffer[file.position] == '\n') ++file.position;
        }
        return 0;
    }
}

// physicalEnd must be tested first, as the buffer then holds no byte to look at.
int TextAtEnd(TextFile& file, bool& atEnd) {
    if (int code = Refill(file)) return code;
    atEnd = file.physicalEnd || file.buffer[file.position] == kEndOfFile;
    return 0;
}

// Lends the unread bytes without copying them, so data holds only until the next refill. Size 0
// means the end of the file; byte 26 is passed on like any other.
int ReadTextBlock(TextFile& file, const uint8_t*& data, size_t& size) {
    if (int code = Refill(file)) return code;
    data = file.buffer + file.position;
    size = file.end - file.position;
    file.position = file.end;
    return 0;
}

int CreateNewText(TextFile& file, const std::string& path, uint8_t* buffer, size_t capacity) {
    std::string hostPath;
    if (int code = HostPathOf(path, hostPath)) return code;
    // A name that is taken fails as EEXIST, which is access denied.
    return OpenOutput(file, hostPath, file_io::OpenMode::CreateNew, buffer, capacity);
}

int CreateTextReplacing(TextFile& file, const std::string& path, uint8_t* buffer, size_t capacity) {
    std::string hostPath;
    if (int code = HostPathOf(path, hostPath)) return code;
    file_io::FileInfo info;
    int looked = file_io::StatPath(hostPath, info);
    bool exists = looked == 0;
    // Only an absent target may be taken for a new one; anything else would lose its mode.
    if (!exists && looked != ENOENT) return ReadErrorCode(looked);
    // A device or pipe is written in place, since a rename would put a regular file where it was.
    if (exists && info.kind != file_io::FileKind::Regular) {
        if (info.kind == file_io::FileKind::Directory) return kAccessDenied;
        return OpenOutput(file, hostPath, file_io::OpenMode::Truncate, buffer, capacity);
    }
    // A symbolic link keeps pointing where it did: the file it names is the one replaced.
    std::string target;
    if (file_io::RealPath(hostPath, target) != 0) {
        target = LinkTarget(hostPath);  // a link to a bulletin not written yet
    }
    file_io::Handle handle = file_io::kNoHandle;
    std::string temporary;
    // The temporary shares the target's directory because a rename cannot cross file systems. For
    // "/d/a.txt" the prefix is "/d/.a.txt.".
    if (int error = file_io::CreateUnique(DirectoryOf(target) + "/." + NameOf(target) + ".", handle,
                                          temporary)) {
        return error == ENOENT ? kPathNotFound : OpenErrorCode(error);
    }
    // The bulletin must stay readable to the BBS as the file it replaces was.
    uint32_t permissions = exists ? info.permissions : file_io::NewFilePermissions();
    // The file does not own the handle or the temporary yet, so its destructor would not clean
    // them up.
    if (int error = file_io::SetPermissions(handle, permissions)) {
        file_io::LetGo(handle);
        file_io::Remove(temporary);
        return OpenErrorCode(error);
    }
    file.handle = handle;
    file.output = true;
    file.temporaryPath = temporary;
    NoteUnfinishedOutput(temporary);
    file.targetPath = target;
    UseBuffer(file, buffer, capacity);
    return 0;
}

// New text must go before an end mark, or readers would stop short of it. The mark is sought in
// the last 128 bytes: in a file of 300 the tail starts at 172, and a mark at tail index 100 cuts
// the file to 272.
int OpenTextForAppend(TextFile& file, const std::string& path) {
    std::string hostPath;
    if (int code = HostPathOf(path, hostPath)) return code;
    file_io::Handle handle = file_io::kNoHandle;
    file_io::FileInfo info;
    if (int code = OpenChecked(hostPath, file_io::OpenMode::Update, FileKinds::RegularOnly, handle,
                               info)) {
        return code;
    }
    auto fail = [&handle](int code) {
        file_io::LetGo(handle);
        return code;
    };
    int64_t length = info.size;
    int64_t tailStart = length > 128 ? length - 128 : 0;
    uint8_t tail[128];
    size_t got = 0;
    if (int error = file_io::ReadAt(handle, tail, static_cast<size_t>(length - tailStart),
                                    tailStart, got)) {
        return fail(ReadErrorCode(error));
    }
    if (const void* mark = std::memchr(tail, kEndOfFile, got)) {
        length = tailStart + (static_cast<const uint8_t*>(mark) - tail);
        if (int error = file_io::Truncate(handle, length)) return fail(WriteErrorCode(error));
    }
    if (int error = file_io::Seek(handle, length)) return fail(ReadErrorCode(error));
    file.handle = handle;
    file.output = true;
    UseBuffer(file, nullptr, 0);
    return 0;
}

// A full buffer is written only when more bytes follow. With 128 empty, 300 bytes cause two writes
// and leave 44 pending, so a write error may first show in CloseText.
int WriteTextBytes(TextFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        if (file.position == file.capacity) {
            if (int code = WriteOut(file, file_io::WriteKind::Data)) return code;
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
    // In a file being read, position counts bytes consumed, not bytes to write.
    if (!file.output) return 0;
    return WriteOut(file, file_io::WriteKind::Flush);
}

// The first error is the one returned, but the handle is closed regardless.
int CloseText(TextFile& file) {
    if (file.handle == file_io::kNoHandle) return kFileNotOpen;
    int code = 0;
    if (file.output) code = WriteOut(file, file_io::WriteKind::Flush);
    if (code == 0 && !file.temporaryPath.empty()) {
        // The data must reach the disk before the rename, or a crash could leave the target's name
        // on incomplete contents.
        if (int error = file_io::Sync(file.handle)) code = WriteErrorCode(error);
    }
    int closed = file_io::Close(file.handle);
    if (code == 0 && closed != 0) {
        code = file.output ? WriteErrorCode(closed) : ReadErrorCode(closed);
    }
    if (code == 0 && !file.temporaryPath.empty()) {
        if (int error = file_io::Rename(file.temporaryPath, file.targetPath)) {
            code = RenameErrorCode(error);
        } else {
            file.temporaryPath.clear();
            ClearUnfinishedOutput();
        }
    }
    if (code != 0 && !file.temporaryPath.empty()) {
        file_io::Remove(file.temporaryPath);
        file.temporaryPath.clear();
        ClearUnfinishedOutput();
    }
    return code;
}

}  // namespace host
