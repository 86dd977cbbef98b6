#include "run/info_request.h"

#include <algorithm>
#include <array>
#include <vector>

#include "host/files/dos_path.h"
#include "run/run_driver.h"

// The build's commit, from CMake; empty for a build from sources outside git.
#ifndef POSTPEAK_COMMIT
#define POSTPEAK_COMMIT ""
#endif

namespace info_request {

namespace {

constexpr std::array<std::string_view, 4> kHelpWords = {"--help", "-h", "-?", "/?"};
constexpr std::string_view kVersionWord = "--version";
constexpr std::string_view kCheckWord = "--check";

}  // namespace

std::vector<std::string> CommandWords(std::string_view commandTail) {
    std::vector<std::string> words;
    size_t at = 0;
    while (true) {
        while (at < commandTail.size() && static_cast<unsigned char>(commandTail[at]) <= 32) ++at;
        if (at == commandTail.size()) return words;
        size_t end = at;
        while (end < commandTail.size() && static_cast<unsigned char>(commandTail[end]) > 32) ++end;
        words.emplace_back(commandTail.substr(at, end - at));
        at = end;
    }
}

namespace {

bool IsHelpWord(std::string_view word) {
    return std::find(kHelpWords.begin(), kHelpWords.end(), word) != kHelpWords.end();
}

}  // namespace

Request RequestOf(std::string_view commandTail) {
    std::vector<std::string> words = CommandWords(commandTail);
    if (words.empty()) return Request::None;
    std::string word = run_driver::FirstCommandWord(commandTail);
    Request request = Request::None;
    if (words.size() == 1 && IsHelpWord(word)) request = Request::Help;
    if (words.size() == 1 && word == kVersionWord) request = Request::Version;
    if (words.size() == 2 && word == kCheckWord) request = Request::Check;
    // A configuration file that happens to bear the name is run, as it always was.
    if (request != Request::None && host::DosPathExists(word)) return Request::None;
    return request;
}

std::string MisuseAdvice(std::string_view commandTail) {
    std::vector<std::string> words = CommandWords(commandTail);
    if (words.empty()) return "";
    const std::string& word = words.front();
    if (IsHelpWord(word)) return "postpeak: " + word + " is given alone: postpeak " + word;
    if (word == kVersionWord) return "postpeak: --version is given alone: postpeak --version";
    if (word == kCheckWord) {
        return "postpeak: --check takes one configuration file: postpeak --check CONFIG";
    }
    if (word.starts_with('-'))
        return "postpeak: " + word + " is not an option; see postpeak --help";
    return "";
}

std::string HelpText() {
    return R"(Usage: postpeak CONFIG
       postpeak --check CONFIG
       postpeak --help | --version

Ranks the message bases of a P.O.D. BBS 2.7 by the posts in its daily sysop
logs and writes the bulletin that OUTPUTFILE names. CONFIG is the configuration
file, a host or DOS path; quote a DOS path in the shell: 'C:\POD\POSTPEAK.CFG'.
Without an argument it shows its usage screen. --check reads all that a run
reads, writes nothing and reports what a run would do: each setting, node, log
and board, where the bulletin and RUNERROR.LOG would go, and every warning; it
exits with the code that the run would end with.

The configuration: one setting a line, a comment only with ";" in column 1.
  OUTPUTFILE path           the bulletin to write
  NODE1BBSDIR dir (or MAINBBSDIR) to NODE5BBSDIR dir
                            each node's BBS directory (with its STATUS.DAT)
  USELOCAL USEECHO USENET USEGROUP
                            the board kinds counted (none by default)
  TOPSL n                   the highest board level counted (0)
  NOGLOBALFLAG, USEFLAG x   the board flag letters counted (@)
  FIRSTLOG n, LASTLOG n     the logs scanned, SYSOP.LOG being 0 (0 and 7)
  NUMBASES n                how many bases the bulletin lists (10)
  TITLESTR text, USEDATE, USETIME
  LINECOLOR c, TITLECOLOR c, HEADERCOLOR c, RANKBRACKETCOLOR c, RANKCOLOR c,
  POSTNUMBERCOLOR c         the bulletin's title, date line and colours

Drives: POSTPEAK_DRIVE_X names the host directory that the DOS emulator mounts
as drive X:, e.g. POSTPEAK_DRIVE_C=/srv/dos/c.

Exit codes: 0 the bulletin was written (warnings, if any, on standard error);
1 FIRSTLOG or LASTLOG out of range; 2 to 216 a run-time error of that number,
told on standard error and logged to RUNERROR.LOG; 255 stopped by Ctrl-C.

More in postpeak(1) and postpeak.cfg(5).
Report a fault to <postpeak@example.org>, with the RUNERROR.LOG entry and
what postpeak --version says.
)";
}

std::string VersionText() {
    std::string text = std::string("postpeak ") + POSTPEAK_VERSION;
    std::string_view commit = POSTPEAK_COMMIT;
    // cppcheck-suppress knownConditionTrueFalse ; the build decides, and cppcheck sees none
    if (!commit.empty()) text += " (commit " + std::string(commit) + ")";
    return text +
           "\nCopyright (C) 2026 The PostPeak developers.\n"
           "License MIT: <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace info_request
