// The part of the file system calls that is the same for every host: the unique names, and the
// calls made of the host's own (file_io_native.h).
#include "host/os/file_io.h"

#include <cerrno>

#include "host/os/fault_seam.h"
#include "host/os/file_io_native.h"

namespace host::file_io {

int LinkIn(Handle file, Handle directory, const std::string& name) {
    if (int injected = InjectedFault(FileOp::Rename, directory, name)) return injected;
    return native::LinkIn(file, directory, name);
}

int LinkUniqueIn(Handle file, Handle directory, const std::string& prefix, std::string& name) {
    // Asked once under the bare prefix; the loop calls native::LinkIn directly, so retries do not
    // count as further renames.
    if (int injected = InjectedFault(FileOp::Rename, directory, prefix)) return injected;
    for (int attempt = 0; attempt < native::kUniqueAttempts; ++attempt) {
        std::string candidate = prefix + native::UniqueEnding();
        int error = native::LinkIn(file, directory, candidate);
        if (error == 0) name = candidate;
        // Only a taken name is worth another ending; success and other errors end the loop, and
        // name changes on success alone.
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

namespace native {

// Splits "a\0bc\0" into "a" and "bc". The last name needs its NUL too: without it, npos + 1 wraps
// start to 0 and the loop begins again.
void AppendNames(const std::string& text, std::vector<std::string>& names) {
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\0', start);
        names.emplace_back(text, start, end - start);
        start = end + 1;
    }
}

std::string UniqueEnding() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static uint64_t state = 0;
    // Seeded on first use and carried on between calls; xorshift would stay at 0 for ever if
    // started there.
    if (state == 0) state = UniqueSeed();
    std::string ending(6, 'x');
    for (char& c : ending) {
        state ^= state << 13;  // xorshift64
        state ^= state >> 7;
        state ^= state << 17;
        c = kLetters[state % (sizeof kLetters - 1)];
    }
    return ending;
}

}  // namespace native

}  // namespace host::file_io
