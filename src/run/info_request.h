// --help and --version: the words that ask for the usage text or the version instead of a run.
// They count only as the sole word of the command line and only when no file of that name is
// there, as with the GNU tools that also take file names.
#pragma once

#include <string>
#include <string_view>

namespace info_request {

enum class Request { None, Help, Version };

// --help, -h, -? and /? ask for help; --version for the version.
Request RequestOf(std::string_view commandTail);

// The usage text: how to run it, the keywords, the drive variables and the exit codes.
std::string HelpText();
// "postpeak 2.2 (commit 1a2b3c4)", or "postpeak 2.2" for a build that knows no commit.
std::string VersionText();

}  // namespace info_request
