// make_sample_bbs DESCRIPTION OUTPUT_DIR: writes the sample BBS's files (STATUS.DAT records,
// MBOARDS.DAT, sysop logs, configuration) from its readable description, sample-bbs.txt, whose
// head explains the format.
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

// A fault in the description, told with its line number.
struct DescriptionError : std::runtime_error {
    DescriptionError(int lineNumber, const std::string& what)
        : std::runtime_error("line " + std::to_string(lineNumber) + ": " + what) {}
};

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    // Without this return, substr would be given npos as its start and throw on a text of blanks.
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "^C" and a character become byte 3 and that character; "^^" a single caret.
std::string Decoded(const std::string& text, int lineNumber) {
    // "^C4General" gives byte 3, '4' and "General"; "^^C" gives a caret and a plain 'C'. The
    // character after ^C is taken as it is, even a caret. A lone caret, or ^C at the end of the
    // line, is an error.
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '^') {
            bytes += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '^') {
            bytes += '^';
            ++i;
        } else if (i + 2 < text.size() && text[i + 1] == 'C') {
            bytes += '\x03';
            bytes += text[i + 2];
            // Skips the 'C' and the colour character; the loop's own step passes the caret.
            i += 2;
        } else {
            throw DescriptionError(lineNumber, "a caret must start ^C<character> or ^^");
        }
    }
    return bytes;
}

// The output stays inside the output directory: no absolute paths, no way up.
void CheckRelative(const std::string& path, int lineNumber) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos)
        throw DescriptionError(lineNumber, "path must be relative with / separators: " + path);
    // Splitting at the slashes means only a whole component ".." is refused, while a name such as
    // "A..B" passes. A slash at the very end produces no empty part, so "POD/" is accepted.
    std::istringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == ".." || part.empty())
            throw DescriptionError(lineNumber, "bad path component in " + path);
    }
}

struct Section {
    std::string kind;  // status, boards, text or dir
    std::string path;
    // Line of the section's head, for faults that belong to no single line within it.
    int lineNumber = 0;
    std::vector<std::pair<int, std::string>> lines;  // line number, text with escapes decoded
};

// Matching is exact and in lower case: "Echo" is refused.
uint8_t AreaKindOf(const std::string& word, int lineNumber) {
    if (word == "local" || word == "1") return 1;
    if (word == "echo" || word == "2") return 2;
    if (word == "net" || word == "3") return 3;
    if (word == "group" || word == "4") return 4;
    throw DescriptionError(lineNumber, "area kind must be local, echo, net or group: " + word);
}

// Fields may come in any order, and a repeated one replaces the earlier value. Only data is
// required: board defaults to an empty string and useboard to no.
std::string StatusBytes(const Section& section) {
    std::optional<std::string> board, data;
    bool useBoard = false;
    for (const auto& [lineNumber, line] : section.lines) {
        std::istringstream words(line);
        std::string key, value, extra;
        words >> key >> value;
        // Values are split at blanks, so a path containing one shows up as an extra word and is
        // refused rather than cut short.
        if (value.empty() || (words >> extra))
            throw DescriptionError(lineNumber, "expected: board|data|useboard VALUE");
        if (key == "board") {
            board = value;
        } else if (key == "data") {
            data = value;
        } else if (key == "useboard") {
            if (value != "yes" && value != "no")
                throw DescriptionError(lineNumber, "useboard must be yes or no");
            useBoard = value == "yes";
        } else {
            throw DescriptionError(lineNumber, "unknown status field " + key);
        }
    }
    // The optional tells a missing field from a given one, and the fault is reported at the head
    // because no line within is wrong.
    if (!data) throw DescriptionError(section.lineNumber, "status section without data");
    return fixture::StatusRecord(board.value_or(""), *data, useBoard);
}

// One board per line, in file order. "echo A 20 PC Games Echo" gives kind 2, flag 'A', level 20
// and the name "PC Games Echo", since the name is all that remains after the level.
std::string BoardBytes(const Section& section) {
    std::vector<fixture::Board> boards;
    for (const auto& [lineNumber, line] : section.lines) {
        std::istringstream words(line);
        std::string kind, flag;
        // Read as an int because >> into a uint8_t would take a single character, and so that 256
        // or -1 can be refused before the cast below.
        int level = 0;
        std::string name;
        bool complete = static_cast<bool>(words >> kind >> flag >> level);
        if (complete) std::getline(words, name);
        // Removes the blank left between level and name. A colour code in front of the name stays,
        // as byte 3 is not trimmed.
        name = Trimmed(name);
        if (!complete || flag.size() != 1 || level < 0 || level > 255 || name.empty())
            throw DescriptionError(lineNumber, "expected: KIND FLAG LEVEL NAME");
        boards.push_back({.name = name,
                          .areaKind = AreaKindOf(kind, lineNumber),
                          .flagLetter = flag[0],
                          .level = static_cast<uint8_t>(level)});
    }
    return fixture::BoardFile(boards);
}

// Collects all sections before anything is written, each line going to the section opened last.
// Heads are checked here, but the fields of status and boards lines only when WriteSection
// converts them.
std::vector<Section> ReadDescription(std::istream& in) {
    std::vector<Section> sections;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Lets a description saved with CR LF read the same as one with LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Holds inside text sections too, so these can contain neither an empty line nor one
        // starting with '#'. Only the first column counts: " # x" is text.
        if (Trimmed(line).empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // For "[text A/B.CFG]" the bracket is at 13, so 12 characters from position 1 are
            // taken. Without a bracket the length is 0 and the check below reports the line.
            std::istringstream words(line.substr(1, close == std::string::npos ? 0 : close - 1));
            Section section;
            section.lineNumber = lineNumber;
            std::string extra;
            words >> section.kind >> section.path;
            // The missing bracket must be tested first, since npos + 1 wraps to 0 and would
            // compare the whole line.
            if (close == std::string::npos || Trimmed(line.substr(close + 1)) != "" ||
                section.path.empty() || (words >> extra))
                throw DescriptionError(lineNumber, "expected a section head [KIND PATH]");
            if (section.kind != "status" && section.kind != "boards" && section.kind != "text" &&
                section.kind != "dir")
                throw DescriptionError(lineNumber, "unknown section kind " + section.kind);
            CheckRelative(section.path, lineNumber);
            sections.push_back(section);
            continue;
        }
        // Has to come before the back() calls below, which are undefined on an empty vector.
        if (sections.empty()) throw DescriptionError(lineNumber, "text before the first section");
        if (sections.back().kind == "dir")
            throw DescriptionError(lineNumber, "a dir section holds no lines");
        // Decoded before the section's own parsing, and stored with its number so that later
        // faults can still point at the line.
        sections.back().lines.emplace_back(lineNumber, Decoded(line, lineNumber));
    }
    return sections;
}

void WriteSection(const Section& section, const std::string& outputDir) {
    std::string path = outputDir + "/" + section.path;
    if (section.kind == "dir") {
        fixture::MakeDirectories(path);
    } else if (section.kind == "status") {
        fixture::WriteFile(path, StatusBytes(section));
    } else if (section.kind == "boards") {
        fixture::WriteFile(path, BoardBytes(section));
    } else {
        // What is left is a text section, as ReadDescription admits no fifth kind. The line
        // numbers are dropped here.
        std::vector<std::string> lines;
        for (const auto& entry : section.lines) lines.push_back(entry.second);
        fixture::WriteFile(path, fixture::DosLines(lines));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_sample_bbs DESCRIPTION OUTPUT_DIR\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "make_sample_bbs: cannot read " << argv[1] << "\n";
        return 1;
    }
    try {
        // A fault found while reading leaves the output untouched. One found in a status or boards
        // line stops the loop below with the earlier sections already written.
        std::vector<Section> sections = ReadDescription(in);
        fixture::MakeDirectories(argv[2]);
        for (const Section& section : sections) WriteSection(section, argv[2]);
    } catch (const DescriptionError& error) {
        // This handler must stay ahead of the general one, which would also match a
        // DescriptionError and leave out the description's name.
        std::cerr << "make_sample_bbs: " << argv[1] << ", " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "make_sample_bbs: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
