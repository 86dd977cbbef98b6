/*
 * Lays out on disk what a test run reads, starts the program on it and turns the bulletin it
 * writes back into numbers. The object holds just the root path, so the files are the link between
 * calls: the writers come before Run, and the bulletin is read after it. DosDirectory and
 * HostDirectory must go on naming the same place, since the configuration and STATUS.DAT carry the
 * first while the files are written under the second.
 */
#include "support/sample_bbs.h"

#include <stdexcept>
#include <utility>

namespace sample_bbs {

Bbs::Bbs(std::string root) : root_(std::move(root)) {}

std::string Bbs::DosDirectory(int node) {
    return "C:\\POD\\NODE" + std::to_string(node) + "\\";
}

// No trailing slash, unlike DosDirectory: callers add "/" and the file name.
std::string Bbs::HostDirectory(int node) const {
    return root_ + "/c/pod/node" + std::to_string(node);
}

void Bbs::AddNode(int node) const {
    fixture::WriteFile(HostDirectory(node) + "/status.dat",
                       fixture::StatusRecord("", DosDirectory(node)));
}

void Bbs::SetBoards(const std::vector<fixture::Board>& boards) const {
    fixture::WriteFile(HostDirectory(1) + "/mboards.dat", fixture::BoardFile(boards));
}

void Bbs::WriteLog(int node, int day, const std::vector<std::string>& lines) const {
    std::string name = day == 0 ? "sysop.log" : "sysop" + std::to_string(day) + ".log";
    fixture::WriteFile(HostDirectory(node) + "/" + name, fixture::DosLines(lines));
}

void Bbs::WriteConfig(const std::vector<int>& nodes,
                      const std::vector<std::string>& extraLines) const {
    std::string text;
    for (int node : nodes) {
        text += "NODE" + std::to_string(node) + "BBSDIR " + DosDirectory(node) + "\n";
    }
    text += "USEECHO\nOUTPUTFILE C:\\POD\\BULLETIN.TXT\n";
    for (const std::string& line : extraLines) text += line + "\n";
    fixture::WriteFile(root_ + "/postpeak.cfg", text);
}

program_run::Outcome Bbs::Run(const std::vector<std::string>& arguments) const {
    return program_run::Run({.workingDirectory = root_,
                             .arguments = arguments,
                             .environment = {{"POSTPEAK_DRIVE_C", root_ + "/c"}}});
}

program_run::Outcome Bbs::RunWithShortPause(const std::vector<std::string>& arguments) const {
    return program_run::Run({.workingDirectory = root_,
                             .arguments = arguments,
                             .environment = {{"POSTPEAK_DRIVE_C", root_ + "/c"}},
                             .shortPause = true});
}

std::string Bbs::BulletinPath() const {
    // Capitals as in WriteConfig's OUTPUTFILE line, below lower-case directories; the two must
    // change together.
    return root_ + "/c/pod/BULLETIN.TXT";
}

std::map<std::string, int> RankedCounts(const std::string& bulletin) {
    // A rank line: ... byte 20 "8 " name byte 20 "50" byte 3, colour character, count.
    const std::string nameColumn =
        "\x14"
        "8 ";
    // Split after the hex escape, which would otherwise take the digit 5 as part of itself.
    const std::string countColumn =
        "\x14"
        "50\x03";
    std::map<std::string, int> counts;
    size_t start = 0;
    while (start < bulletin.size()) {
        size_t end = bulletin.find("\r\n", start);
        // A last line without CR LF runs to the end of the text; start then passes the size and
        // ends the loop.
        if (end == std::string::npos) end = bulletin.size();
        std::string line = bulletin.substr(start, end - start);
        start = end + 2;
        size_t name = line.find(nameColumn);
        // Searched from the right, so that the last match in the line counts.
        size_t count = line.rfind(countColumn);
        // With the count column behind the name column, the length subtracted below cannot wrap
        // around.
        if (line.rfind("\x03", 0) != 0 || name == std::string::npos || count == std::string::npos ||
            count < name) {
            continue;
        }
        // The 1 skips the colour character: with name at 10 and count at 20, the base is the 7
        // bytes from 13 and the digits start at 25.
        std::string digits = line.substr(count + countColumn.size() + 1);
        std::string base = line.substr(name + nameColumn.size(), count - name - nameColumn.size());
        // A repeated base fails the test instead of silently replacing the first count.
        if (counts.count(base) != 0) throw std::runtime_error("base listed twice: " + base);
        counts[base] = std::stoi(digits);
    }
    return counts;
}

}  // namespace sample_bbs
