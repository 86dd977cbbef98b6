// Builds small BBS trees for tests, the sample BBS and benchmarks: STATUS.DAT records, MBOARDS.DAT
// boards, sysop logs with CR LF lines and configuration files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// A directory of its own under the system's temporary directory, removed with all it holds.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  private:
    std::string path_;
};

struct Board {
    std::string name;  // as stored, colour codes (byte 3 and a character) included
    uint8_t areaKind = 2;
    char flagLetter = '@';
    uint8_t level = 0;
};

// One STATUS.DAT record (6253 bytes) with the three fields the program reads.
std::string StatusRecord(const std::string& boardDirectory, const std::string& dataDirectory,
                         bool useBoardDirectory = false);
// One MBOARDS.DAT record (505 bytes).
std::string BoardRecord(const Board& board);
std::string BoardFile(const std::vector<Board>& boards);

// Lines joined with CR LF after each.
std::string DosLines(const std::vector<std::string>& lines);
// A sysop log line recording a post to base.
std::string PostLine(const std::string& base, const std::string& time = "12:00");

// Writes bytes to a file, making the directories on the way.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeDirectories(const std::string& path);
// One directory, in an existing one, under the very name given, and the names a directory holds:
// on Windows too for a name that Windows's own tidying takes for a device (CON) or cuts.
void MakeDirectoryAsNamed(const std::string& path);
std::vector<std::string> NamesIn(const std::string& directory);

// An expected text with every "{root}" in it replaced by the test's directory.
std::string WithRoot(std::string text, const std::string& root);

}  // namespace fixture
