// The DOS text line reader against a byte-by-byte model of the convention: the lines it gives,
// the end test after each, and where the block reader picks up afterwards, for any buffer size,
// line limit and kind of line end.
//
// Input: byte 0 picks the buffer size, byte 1 the line limit, byte 2 the line ends and byte 3
// after how many lines the rest is taken as blocks; the rest is the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/text_file.h"
#include "support.h"

namespace {

constexpr const char* kTarget = "dos_line_reader";

size_t BufferSize(uint8_t choice) {
    if (choice < 200) return 1 + choice % 40;
    if (choice < 250) return 128;
    return 4096;
}

size_t LineLimit(uint8_t choice) {
    if (choice < 100) return choice % 20;
    if (choice < 180) return 128;
    return 255;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    size_t capacity = BufferSize(data[0]);
    size_t maxLength = LineLimit(data[1]);
    host::LineEnds ends = data[2] & 1 ? host::LineEnds::DosOrLf : host::LineEnds::Dos;
    size_t linesBeforeBlocks = data[3];
    std::string_view file = fuzz_support::AsText(data + 4, size - 4);
    fuzz_support::WriteScratchFile("TEXT.TXT", file);

    std::vector<uint8_t> buffer(capacity);
    host::TextFile text;
    int opened = host::OpenTextForReading(text, fuzz_support::ScratchDirectory() + "TEXT.TXT",
                                          host::FileKinds::RegularOnly, buffer.data(), capacity);
    FUZZ_CHECK(opened == 0, kTarget, "open failed with " + std::to_string(opened));

    size_t pos = 0;
    size_t lines = 0;
    bool atEnd = false;
    std::string line;
    // The reading loop of the program: a line, then the end test.
    do {
        FUZZ_CHECK(host::ReadTextLine(text, line, maxLength, ends) == 0, kTarget, "read failed");
        fuzz_support::ModelLine model = fuzz_support::ModelReadLine(file, pos, maxLength, ends);
        FUZZ_CHECK(line == model.text, kTarget,
                   "line " + std::to_string(lines) + " differs from the model");
        FUZZ_CHECK(host::TextAtEnd(text, atEnd) == 0, kTarget, "end test failed");
        FUZZ_CHECK(atEnd == model.atEnd, kTarget,
                   "end test after line " + std::to_string(lines) + " differs from the model");
        FUZZ_CHECK(model.next > pos || model.atEnd, kTarget, "model made no progress");
        pos = model.next;
        ++lines;
        FUZZ_CHECK(lines <= file.size() + 1, kTarget, "more lines than bytes");
    } while (!atEnd && lines < linesBeforeBlocks);

    // The block reader goes on exactly where the last line ended, to the physical end.
    std::string rest;
    for (;;) {
        const uint8_t* block = nullptr;
        size_t blockSize = 0;
        FUZZ_CHECK(host::ReadTextBlock(text, block, blockSize) == 0, kTarget, "block read failed");
        if (blockSize == 0) break;
        FUZZ_CHECK(blockSize <= capacity, kTarget, "block larger than the buffer");
        rest.append(reinterpret_cast<const char*>(block), blockSize);
        FUZZ_CHECK(rest.size() <= file.size(), kTarget, "blocks run past the file");
    }
    FUZZ_CHECK(rest == file.substr(pos), kTarget,
               "blocks after " + std::to_string(lines) + " lines are not the rest of the file");
    FUZZ_CHECK(host::CloseText(text) == 0, kTarget, "close failed");
    return 0;
}
