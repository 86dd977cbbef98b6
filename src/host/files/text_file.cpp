/*
 * Reads and writes text through one buffer per file. When reading, position and end bound the
 * unread bytes; ReadTextLine, TextAtEnd and ReadTextBlock share Refill, which reads again when
 * none are left, while ReadTextHeld fills the buffer itself. When writing, position counts the
 * bytes that wait, and WriteOut passes them on when the buffer is full and at the close. A created
 * file therefore needs CloseText, which writes the last bytes and has FinishReplacement put the
 * file in place; a TextFile destroyed unclosed abandons it.
 */
#include "host/files/text_file.h"

#include <algorithm>
#include <cstring>

#include "host/files/dos_device.h"
#include "host/files/dos_path.h"
#include "host/files/failure_note.h"
#include "host/os/host_errors.h"
#include "host/os/run_codes.h"

namespace host {

namespace {

constexpr size_t kDefaultBuffer = 128;
constexpr uint8_t kEndOfFile = 26;

// The capacity is at least 1 afterwards, whatever was given: with 0, WriteTextBytes would loop
// without ever taking a byte.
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
    file.endMark = false;
}

int Refill(TextFile& file) {
    if (file.position < file.end || file.physicalEnd) return 0;
    size_t got = 0;
    // With a buffer of 131072 bytes the first read asks for 4096 and later ones for 131072; with
    // the default 128 each asks for 128.
    size_t size = file.readBefore ? file.capacity : std::min(file.capacity, kFirstReadSize);
    file.readBefore = true;
    if (int error = file_io::ReadSome(file.handle, file.buffer, size, got)) {
        return NoteHostFailure(ReadErrorCode(error), "reading", file.dosPath, file.hostPath, error);
    }
    file.position = 0;
    file.end = got;
    if (got == 0) file.physicalEnd = true;
    return 0;
}

int WriteOut(TextFile& file, file_io::WriteKind kind) {
    // NUL has no handle to write to; dropping the bytes here makes the next test return before the
    // write.
    if (file.discarded) file.position = 0;
    if (file.position == 0) return 0;
    if (int error = file_io::WriteAll(file.handle, file.buffer, file.position, kind)) {
        return NoteHostFailure(WriteErrorCode(error), "writing", file.dosPath, file.hostPath,
                               error);
    }
    file.position = 0;
    return 0;
}

// A file just opened for reading, under the paths that name it in a failure's note.
void StartReading(TextFile& file, const std::string& dosPath, const std::string& hostPath,
                  uint8_t* buffer, size_t capacity) {
    file.output = false;
    file.dosPath = dosPath;
    file.hostPath = hostPath;
    UseBuffer(file, buffer, capacity);
}

}  // namespace

TextFile::~TextFile() {
    // Serves files read as well: with no temporary name and nothing placed, this comes down to
    // letting go of the handle and the target.
    AbandonReplacement(replacement, handle);
}

int OpenTextForReading(TextFile& file, const std::string& path, FileKinds kinds, uint8_t* buffer,
                       size_t capacity) {
    std::string hostPath;
    if (int code = HostPathOf(path, hostPath)) return NoteOperation(code, "opening", path);
    file_io::FileInfo info;
    if (int code = OpenChecked(hostPath, kinds, file.handle, info)) {
        return NoteOperation(code, "opening", path);
    }
    StartReading(file, path, hostPath, buffer, capacity);
    return 0;
}

int OpenTextForReadingIn(DosDirectory& directory, TextFile& file, const std::string& path,
                         uint8_t* buffer, size_t capacity) {
    std::string name;
    if (int code = EnterDirectoryOf(directory, path, name)) {
        return NoteOperation(code, "opening", path);
    }
    file_io::FileInfo info;
    std::string hostPath;
    if (int code = OpenRegularIn(directory, name, file.handle, info, hostPath)) {
        return NoteOperation(code, "opening", path);
    }
    StartReading(file, path, hostPath, buffer, capacity);
    return 0;
}

int ReadTextLine(TextFile& file, std::string& line, size_t maxLength, LineEnds ends) {
    line.clear();
    for (;;) {
        if (int code = Refill(file)) return code;
        // What was gathered so far is the line: a last line without an end counts, and an empty
        // file gives one empty line, so the end has to be asked of TextAtEnd.
        if (file.physicalEnd) return 0;
        const uint8_t* start = file.buffer + file.position;
        const uint8_t* stop = file.buffer + file.end;
        const uint8_t* p = start;
        while (p < stop && *p != '\r' && *p != kEndOfFile &&
               !(*p == '\n' && ends == LineEnds::DosOrLf)) {
            ++p;
        }
        // Once the line is full, room is 0 and the scan goes on without appending: with maxLength
        // 3, abcdef gives abc, and position still passes all six bytes.
        size_t room = maxLength - line.size();
        size_t take = std::min(room, static_cast<size_t>(p - start));
        line.append(reinterpret_cast<const char*>(start), take);
        file.position = static_cast<size_t>(p - file.buffer);
        if (p == stop) continue;
        if (*p == kEndOfFile) return 0;  // left in place: the end test sees it
        ++file.position;
        if (*p == '\r') {
            // The LF may be the first byte of the next read, so the buffer is refilled before
            // looking; p must not be used after that, as its byte may be overwritten.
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

int ReadTextHeld(TextFile& file, const uint8_t*& data, size_t& size) {
    // Starts with an empty buffer: bytes that an earlier read left unread are dropped, not handed
    // over.
    file.position = 0;
    file.end = 0;
    while (!file.physicalEnd && !file.endMark) {
        // With a buffer of 200000 and reads that come in full, the sizes are 4096, 131072 and
        // 64832.
        size_t want =
            std::min(file.readBefore ? kHeldReadSize : kFirstReadSize, file.capacity - file.end);
        // A read of no bytes would bring nothing and be taken for the physical end.
        if (want == 0) break;
        size_t got = 0;
        file.readBefore = true;
        if (int error = file_io::ReadSome(file.handle, file.buffer + file.end, want, got)) {
            file.end = 0;
            return NoteHostFailure(ReadErrorCode(error), "reading", file.dosPath, file.hostPath,
                                   error);
        }
        // Only a read that brings nothing is the end: a short one may be followed by more.
        if (got == 0) file.physicalEnd = true;
        uint8_t* fresh = file.buffer + file.end;
        if (const void* mark = std::memchr(fresh, kEndOfFile, got)) {
            file.endMark = true;
            // Byte 26 at offset 5000, after a first page of 4096, cuts this read to 904 bytes, and
            // end becomes 5000.
            got = static_cast<size_t>(static_cast<const uint8_t*>(mark) - fresh);
        }
        file.end += got;
    }
    data = file.buffer;
    size = file.end;
    file.position = file.end;
    return 0;
}

void AskToReadAhead(const TextFile& file) {
    file_io::AskToReadAhead(file.handle);
}

int CreateTextReplacing(TextFile& file, const std::string& path, uint8_t* buffer, size_t capacity) {
    std::string hostPath;
    if (int code = HostPathOf(path, hostPath)) return NoteOperation(code, "creating", path);
    DosDevice device = DosDevice::None;
    if (int code = WrittenDosDevice(path, device)) return NoteOperation(code, "creating", path);
    if (device == DosDevice::None) {
        if (int code = OpenReplacement(file.replacement, hostPath, file.handle)) {
            return NoteOperation(code, "creating", path);
        }
    }
    file.output = true;
    file.discarded = device == DosDevice::Null;
    file.dosPath = path;
    file.hostPath = hostPath;
    UseBuffer(file, buffer, capacity);
    return 0;
}

int WriteTextBytes(TextFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        // Written out only when more bytes come: 300 bytes through a buffer of 128 go out as two
        // writes of 128, and 44 wait for the close.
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

#ifdef POSTPEAK_TEST_HOOKS
int FlushText(TextFile& file) {
    // In a file being read, position counts bytes consumed, which WriteOut would write.
    if (!file.output) return 0;
    return WriteOut(file, file_io::WriteKind::Flush);
}
#endif

int CloseText(TextFile& file) {
    // Comes before the handle test, since NUL opened no handle and would be reported as not open.
    if (file.discarded) {
        file.discarded = false;
        return 0;
    }
    if (file.handle == file_io::kNoHandle) return kFileNotOpen;
    int code = 0;
    if (file.output) code = WriteOut(file, file_io::WriteKind::Flush);
    if (file.replacement.way != ReplacedOutput::Way::None) {
        if (code != 0) {
            // After a failed write the finish must not run, or a new file cut short would take the
            // target's name.
            AbandonReplacement(file.replacement, file.handle);
            return code;
        }
        int finished = FinishReplacement(file.replacement, file.handle);
        return finished == 0 ? 0 : NoteOperation(finished, "replacing", file.dosPath);
    }
    int closed = file_io::Close(file.handle);
    if (code == 0 && closed != 0) {
        code = NoteHostFailure(file.output ? WriteErrorCode(closed) : ReadErrorCode(closed),
                               "closing", file.dosPath, file.hostPath, closed);
    }
    return code;
}

}  // namespace host
