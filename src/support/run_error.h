// RunError: the failure that ends a run. Raised where the failure is met, caught once, in main,
// by the error reporter.
#pragma once

#include <cstdint>
#include <version>
#if __has_include(<source_location>)
#include <source_location>
#endif

// Where a RunError is raised. Clang 14 with libstdc++ 12 (the fuzz and analysis builds) has no
// std::source_location, so the builtins it rests on stand in there.
#ifdef __cpp_lib_source_location
using RaiseSite = std::source_location;
#else
struct RaiseSite {
    static constexpr RaiseSite current(const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) noexcept {
        RaiseSite site;
        site.file_ = file;
        site.line_ = line;
        return site;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }

  private:
    const char* file_ = "";
    unsigned line_ = 0;
};
#endif

struct RunError {
    int16_t code = 0;
    uint16_t segment = 0;  // number of the source file that raised it (see the README)
    uint16_t offset = 0;   // line in that file
};

namespace run_error {

// For kKeyboardBreak (host/run_codes.h) it is the keyboard break's end of the run instead.
[[noreturn]] void RaiseRunError(int code, RaiseSite where = RaiseSite::current());

// Raises a RunError when a host operation reported a failure (a code other than 0).
inline void CheckOutcome(int code, RaiseSite where = RaiseSite::current()) {
    if (code != 0) RaiseRunError(code, where);
}

// The number that the location of a RunError gives to a source file; 0 for one not in the list.
uint16_t SourceFileNumber(const char* path);

}  // namespace run_error
