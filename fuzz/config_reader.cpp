// The configuration reader over any file: it must never fail on a readable file, must apply the
// same lines that a plain model of its line splitting finds, and must leave every setting within
// its bounds. The input is also applied as one line of any length.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/config.h"
#include "support.h"
#include "support/run_end.h"
#include "support/run_error.h"

namespace {

constexpr const char* kTarget = "config_reader";
constexpr size_t kLineLimit = 128;

// The lines of a configuration file: CR, CR LF or LF end a line, byte 26 ends the file, and of a
// longer line the first 128 characters count. A UTF-8 byte order mark at its start is no text.
std::vector<std::string> ModelLines(std::string_view file) {
    if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
    std::vector<std::string> lines;
    for (size_t pos = 0;;) {
        fuzz_support::ModelLine line =
            fuzz_support::ModelReadLine(file, pos, kLineLimit, host::LineEnds::DosOrLf);
        lines.push_back(line.text);
        if (line.atEnd) return lines;
        pos = line.next;
    }
}

std::string Describe(const RunSettings& s, const FlagSet& flags) {
    std::string text = "OUTPUTFILE=" + s.OUTPUTFILE;
    for (const std::string& dir : s.NodeDirectories) text += " NODE=" + dir;
    text += " TOPSL=" + std::to_string(s.TOPSL) + " USE=" + std::to_string(s.USELOCAL) +
            std::to_string(s.USEECHO) + std::to_string(s.USENET) + std::to_string(s.USEGROUP) +
            " LOGS=" + std::to_string(s.FIRSTLOG) + ".." + std::to_string(s.LASTLOG) +
            " DATE=" + std::to_string(s.USEDATE) + std::to_string(s.USETIME) +
            " COLOURS=" + std::string{s.LINECOLOR,        s.HEADERCOLOR, s.TITLECOLOR,
                                      s.RANKBRACKETCOLOR, s.RANKCOLOR,   s.POSTNUMBERCOLOR} +
            " TITLESTR=" + s.TITLESTR + " NUMBASES=" + std::to_string(s.NUMBASES) +
            " FLAGS=" + std::to_string(flags.bits);
    return text;
}

bool HasSmallLetter(const std::string& text) {
    for (char c : text) {
        if (c >= 'a' && c <= 'z') return true;
    }
    return false;
}

void CheckBounds(const RunSettings& s, size_t maxText, const char* how) {
    std::string where = std::string(" after ") + how;
    for (const std::string* text :
         {&s.OUTPUTFILE, &s.NodeDirectories[0], &s.NodeDirectories[1], &s.NodeDirectories[2],
          &s.NodeDirectories[3], &s.NodeDirectories[4], &s.TITLESTR}) {
        FUZZ_CHECK(text->size() <= maxText, kTarget,
                   "a text of " + std::to_string(text->size()) + " characters" + where);
    }
    FUZZ_CHECK(!HasSmallLetter(s.OUTPUTFILE), kTarget, "OUTPUTFILE not in capitals" + where);
    for (const std::string& dir : s.NodeDirectories) {
        FUZZ_CHECK(!HasSmallLetter(dir), kTarget, "a node directory not in capitals" + where);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view file = fuzz_support::AsText(data, size);
    fuzz_support::WriteScratchFile("POSTPEAK.CFG", file);

    fuzz_support::ResetProgramState();
    config::ConfigFileName = fuzz_support::ScratchDirectory() + "POSTPEAK.CFG";
    try {
        config::ReadConfiguration();
    } catch (const RunError& error) {
        fuzz_support::Fail(kTarget,
                           "a readable file ended the run with " + std::to_string(error.code));
    } catch (const RunStop& stop) {
        fuzz_support::Fail(kTarget, "the run stopped with " + std::to_string(stop.exitCode));
    }
    RunSettings read = config::Settings;
    FlagSet readFlags = config::Flags;
    CheckBounds(read, kLineLimit, "reading the file");

    config::SetDefaultSettings();
    for (const std::string& line : ModelLines(file)) config::ApplyConfigurationLine(line);
    std::string expected = Describe(config::Settings, config::Flags);
    std::string got = Describe(read, readFlags);
    FUZZ_CHECK(got == expected, kTarget, "read " + got + "\nbut its lines give " + expected);

    // No line limit here: a line of any length keeps every text within 255 characters.
    config::SetDefaultSettings();
    config::ApplyConfigurationLine(std::string(file));
    CheckBounds(config::Settings, 255, "one long line");
    return 0;
}
