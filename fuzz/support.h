// What the fuzz targets share: a scratch directory for the files they build from an input, a reset
// of the program-wide state between inputs, and the check that turns a wrong result into a crash
// the fuzzer keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/files/text_file.h"

namespace fuzz_support {

// Prints what went wrong and aborts, so that the fuzzer saves the input.
[[noreturn]] void Fail(const char* target, const std::string& what);

// A directory of this process's own, as a host path ending in "/", short enough that every file
// in it stays under the program's 79-character path limit. Removed when the process exits.
const std::string& ScratchDirectory();
void WriteScratchFile(const std::string& name, std::string_view bytes);

// Default settings and a fresh console in plain mode. The console takes SIGINT over; the
// fuzzer's own handler is put back so that Ctrl-C still stops a fuzz run.
void ResetProgramState();

std::string_view AsText(const uint8_t* data, size_t size);

// A model of the DOS text convention, byte by byte, to hold the readers against.
struct ModelLine {
    std::string text;
    size_t next = 0;  // where the next line starts
    bool atEnd = false;
};

// One line from pos, the way a DOS program reads it.
ModelLine ModelReadLine(std::string_view file, size_t pos, size_t maxLength, host::LineEnds ends);

}  // namespace fuzz_support

#define FUZZ_CHECK(condition, target, what)                                \
    do {                                                                   \
        if (!(condition)) ::fuzz_support::Fail(target, std::string(what)); \
    } while (false)
