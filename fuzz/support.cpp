/*
 * Builds the files a target reads, resets the state it runs on and supplies the line model its
 * results are compared with. The scratch directory is made on first use and kept for the process,
 * so each input overwrites files of the same name left by the one before. The helpers' own
 * failures also go through Fail, under the name "support".
 */
#include "support.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "run/config.h"
#include "support/console.h"
#include "support/warnings.h"

namespace fuzz_support {

namespace {

std::string MakeScratchDirectory() {
    // TMPDIR is used only when short: the scratch path plus "MBOARDS.DAT" must fit 79 characters.
    const char* tmp = std::getenv("TMPDIR");
    // At 40 characters the longest path is 40 + 21 for the pattern + 1 for the slash + 11 for
    // "MBOARDS.DAT" = 73.
    std::string base = tmp != nullptr && tmp[0] == '/' && std::string_view(tmp).size() <= 40
                           ? std::string(tmp)
                           : std::string("/tmp");
    std::string pattern = base + "/postpeak-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) Fail("support", "cannot make " + pattern);
    return pattern + "/";
}

std::string scratch;

void RemoveScratch() {
    std::error_code ignored;
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
}

}  // namespace

void Fail(const char* target, const std::string& what) {
    std::fprintf(stderr, "\n%s: %s\n", target, what.c_str());
    std::fflush(stderr);
    // abort skips atexit handlers, so RemoveScratch does not run and the scratch files stay.
    std::abort();
}

const std::string& ScratchDirectory() {
    if (scratch.empty()) {
        scratch = MakeScratchDirectory();
        std::atexit(RemoveScratch);
    }
    return scratch;
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
    std::string path = ScratchDirectory() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows only in the test after it.
    out.close();
    if (!out) Fail("support", "cannot write " + path);
}

void ResetProgramState() {
    // The static's initialiser runs once, before the first SetupConsole.
    static bool plain = (setenv("TERM", "dumb", 1), true);
    (void)plain;
    struct sigaction fuzzerInterrupt {};
    sigaction(SIGINT, nullptr, &fuzzerInterrupt);
    console::SetupConsole();
    sigaction(SIGINT, &fuzzerInterrupt, nullptr);
    config::SetDefaultSettings();
    warnings::Clear();
}

std::string_view AsText(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// One line from pos, the way a DOS program reads it.
ModelLine ModelReadLine(std::string_view file, size_t pos, size_t maxLength, host::LineEnds ends) {
    ModelLine line;
    while (pos < file.size()) {
        char c = file[pos];
        if (c == '\r' || c == 26 || (c == '\n' && ends == host::LineEnds::DosOrLf)) break;
        // Characters beyond maxLength are dropped but still consumed, so the next line starts
        // after the real line end.
        if (line.text.size() < maxLength) line.text += c;
        ++pos;
    }
    if (pos < file.size() && file[pos] == '\r') {
        ++pos;
        if (pos < file.size() && file[pos] == '\n') ++pos;
    } else if (pos < file.size() && file[pos] == '\n') {
        ++pos;
    }
    line.next = pos;
    // Byte 26 is not consumed: "ab", CR, LF, 26 gives next = 4 and atEnd true, with no empty line
    // after it.
    line.atEnd = pos >= file.size() || file[pos] == 26;
    return line;
}

}  // namespace fuzz_support
