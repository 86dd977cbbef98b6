// RunError: the failure that ends a run. Raised where the failure is met, caught once, in main,
// by the error reporter.
#pragma once

#include <cstdint>
#include <source_location>

struct RunError {
    int16_t code = 0;
    uint16_t segment = 0;  // number of the source file that raised it (see the README)
    uint16_t offset = 0;   // line in that file
};

[[noreturn]] void RaiseRunError(int code,
                                std::source_location where = std::source_location::current());

// Raises a RunError when a host operation reported a failure (a code other than 0).
inline void CheckOutcome(int code, std::source_location where = std::source_location::current()) {
    if (code != 0) RaiseRunError(code, where);
}

// The number that the location of a RunError gives to a source file; 0 for one not in the list.
uint16_t SourceFileNumber(const char* path);
