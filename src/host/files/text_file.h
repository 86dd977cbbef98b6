// Text files in the DOS convention. Every operation returns 0 or the program's run-time error
// code (run_codes.h); the caller decides what a failure means. Path texts are DOS-form (see
// dos_path.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/dos_path.h"
#include "host/files/open_checked.h"  // FileKinds
#include "host/files/replaced_output.h"
#include "host/os/file_io.h"

namespace host {

enum class LineEnds {
    Dos,      // CR ends a line (an LF right after it belongs to the end); a lone LF is text
    DosOrLf,  // as Dos, and a lone LF ends a line too
};

// A file read through a buffer takes its first read in one page, and the whole buffer from then
// on: the host then reads its first pages alone and the rest ahead while they are scanned, where
// a first read of a whole large buffer waits for the disk to hand over all of it.
constexpr size_t kFirstReadSize = 4096;
// A held read (ReadTextHeld) fills its buffer with reads of this size after the first page: the
// host's read-ahead keeps pace with reads of 128 KiB, and a larger one waits for more at once.
constexpr size_t kHeldReadSize = 128 << 10;

struct TextFile {
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    // Closes a file still open; an unfinished replacement leaves the file it replaces as it was.
    ~TextFile();

    file_io::Handle handle = file_io::kNoHandle;
    uint8_t* buffer = nullptr;
    size_t capacity = 0;
    size_t position = 0;  // next byte to read, or bytes waiting to be written
    size_t end = 0;       // bytes held when reading
    bool physicalEnd = false;
    bool readBefore = false;  // a read was made: the next takes the whole buffer
    bool endMark = false;     // a held read met a byte 26: the text ended before it
    bool output = false;
    bool discarded = false;  // written to DOS's device NUL: what is written goes nowhere
    std::string dosPath;     // as opened, and the host path it maps to: for a failure's note
    std::string hostPath;
    ReplacedOutput replacement;  // for CreateTextReplacing
    std::vector<uint8_t> ownBuffer;
};

// Reading. A buffer may be given (it must outlive the file); otherwise one of 128 bytes is used.
int OpenTextForReading(TextFile& file, const std::string& path, FileKinds kinds,
                       uint8_t* buffer = nullptr, size_t capacity = 0);
// The same for a regular file, through a directory resolved once for every path that shares it
// (dos_path.h): one open and one size test a file.
int OpenTextForReadingIn(DosDirectory& directory, TextFile& file, const std::string& path,
                         uint8_t* buffer, size_t capacity);
// Reads one line of at most maxLength characters; the rest of a longer line is skipped.
int ReadTextLine(TextFile& file, std::string& line, size_t maxLength, LineEnds ends);
// True at the physical end of the file or when the next character is byte 26.
int TextAtEnd(TextFile& file, bool& atEnd);
// The bytes held in the buffer, read anew when it is empty; an empty result is the physical end.
int ReadTextBlock(TextFile& file, const uint8_t*& data, size_t& size);
// The buffer filled anew read by read (a page first, kHeldReadSize after it) until it has no room
// left, the file ends or a read brings a byte 26, and handed over whole, up to the byte 26 if one
// came. physicalEnd or endMark then says that nothing of the text is left to read, so that the
// file can be closed before the bytes are looked at.
int ReadTextHeld(TextFile& file, const uint8_t*& data, size_t& size);
// Asks the host to start reading a file just opened, while the program does something else.
void AskToReadAhead(const TextFile& file);

// Writing. CreateTextReplacing writes a new file that takes the target's place only when CloseText
// succeeds (replaced_output.h tells how, and when the target is written in place instead). A DOS
// device name is no file: NUL takes everything and keeps nothing (discarded), any other device
// is refused (dos_device.h).
int CreateTextReplacing(TextFile& file, const std::string& path, uint8_t* buffer = nullptr,
                        size_t capacity = 0);
int WriteTextBytes(TextFile& file, std::string_view bytes);
int WriteTextLine(TextFile& file, std::string_view line);  // the line and CR LF
#ifdef POSTPEAK_TEST_HOOKS
// What was written so far, out to the file before its close: for tests that look at a file while
// it is written. The test build's only.
int FlushText(TextFile& file);
#endif

int CloseText(TextFile& file);

}  // namespace host
