/*
 * Decides from the command tail whether the user wants a text instead of a run, and builds that
 * text. RequestOf takes the first word from run_driver::FirstCommandWord, so both split words
 * alike, and answers Help, Version or None. HelpText and VersionText return finished strings that
 * end in a newline, which the caller prints unchanged.
 */
#include "run/info_request.h"

#include <algorithm>
#include <array>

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

}  // namespace

// An empty tail gives an empty word, which matches nothing and yields None. "  --version " gives
// Version, while "--help x" gives None because the x follows the word.
Request RequestOf(std::string_view commandTail) {
    // Only separators precede the first word, so the find below hits the word itself. A word cut
    // at 255 characters leaves its remainder after end, and the loop then answers None.
    std::string word = run_driver::FirstCommandWord(commandTail);
    // The sole word: nothing but blanks and control characters may follow it.
    size_t end = commandTail.find(word) + word.size();
    for (size_t i = end; i < commandTail.size(); ++i) {
        // Without the cast, a signed char above 127 would be negative and pass for a blank.
        if (static_cast<unsigned char>(commandTail[i]) > 32) return Request::None;
    }
    Request request = Request::None;
    if (std::find(kHelpWords.begin(), kHelpWords.end(), word) != kHelpWords.end()) {
        request = Request::Help;
    }
    if (word == kVersionWord) request = Request::Version;
    // A configuration file that happens to bear the name is run, as it always was.
    if (request != Request::None && host::DosPathExists(word)) return Request::None;
    return request;
}

std::string HelpText() {
    // The raw string keeps the backslashes of the DOS path as typed. The text must not contain a
    // closing parenthesis directly followed by a double quote, which would end it early.
    return R"(Usage: postpeak CONFIG
       postpeak --help | --version

Ranks the message bases of a P.O.D. BBS 2.7 by the posts in its daily sysop
logs and writes the bulletin that OUTPUTFILE names. CONFIG is the configuration
file, a host or DOS path; quote a DOS path in the shell: 'C:\POD\POSTPEAK.CFG'.
Without an argument it shows its usage screen.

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
)";
}

std::string VersionText() {
    std::string text = std::string("postpeak ") + POSTPEAK_VERSION;
    std::string_view commit = POSTPEAK_COMMIT;
    // cppcheck-suppress knownConditionTrueFalse ; the build decides, and cppcheck sees none
    if (!commit.empty()) text += " (commit " + std::string(commit) + ")";
    return text + "\n";
}

}  // namespace info_request
