// What every host's program_run does alike.
#include "support/program_run.h"

#include <algorithm>
#include <filesystem>

namespace program_run {

// Cuts at each line feed and drops what follows the 25th row; "a\n\nb" gives "a", "", "b" and 22
// empty rows, while a final line feed starts no extra row.
std::vector<std::string> ScreenRows(const std::string& output) {
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < output.size() && rows.size() < 25) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        rows.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    rows.resize(25);
    return rows;
}

std::string LoggedLine(const std::string& workingDirectory) {
    // canonical makes the path absolute with symbolic links resolved, and throws when the
    // directory does not exist.
    std::string path = std::filesystem::canonical(workingDirectory).string() + "/RUNERROR.LOG";
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return "PostPeak: the error and a capture of the screen were added to " + path + "\n";
}

// A named binary wins over shortPause.
std::string Program(const Options& options) {
    if (!options.binary.empty()) return options.binary;
    return options.shortPause ? POSTPEAK_FAULTS_BINARY : POSTPEAK_BINARY;
}

}  // namespace program_run
