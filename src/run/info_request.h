// --help, --version and --check: the words that ask for the usage text, the version or a check of
// a configuration instead of a run. They count only when no file of the first word's name is
// there, as with the GNU tools that also take file names: --help and --version as the sole word,
// --check as the first of exactly two.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace info_request {

enum class Request { None, Help, Version, Check };

// The command tail split into words at characters of code 32 or less.
std::vector<std::string> CommandWords(std::string_view commandTail);

// --help, -h, -? and /? ask for help; --version for the version; --check CONFIG for a check.
Request RequestOf(std::string_view commandTail);

// For a run whose first word looks like an option (it starts with "-", or is one of the words
// above given with the wrong number of words): the line that says so and how the options are
// used; empty for any other. Told only when no configuration of that name could be opened.
std::string MisuseAdvice(std::string_view commandTail);

// The usage text: how to run it, the keywords, the drive variables, the exit codes and where to
// report a fault.
std::string HelpText();
// "postpeak 2.2 (commit 1a2b3c4)", or "postpeak 2.2" for a build that knows no commit, then the
// copyright and the licence.
std::string VersionText();

}  // namespace info_request
