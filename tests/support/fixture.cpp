/*
 * Makes the files a test BBS consists of and reads back what a run left behind. The record
 * builders start from a zero-filled string of the record's fixed size and set fields at the
 * offsets that node_status and base_table give, so bytes outside those fields stay zero. The
 * resulting bytes reach the disk through WriteFile unchanged. ReadFile and WriteFile throw on
 * failure, whereas FileExists and the cleanup in TempDir swallow errors.
 */
#include "support/fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bbsdata/base_table.h"
#include "bbsdata/node_status.h"

namespace fixture {

namespace {

// A length byte at offset, then the text, cut to capacity. "General" at offset 10 puts 7 in byte
// 10 and its letters in bytes 11 to 17. Replacing length bytes by as many keeps the record's size,
// so later offsets still hold.
void PutCounted(std::string& record, size_t offset, const std::string& text, size_t capacity) {
    size_t length = text.size() < capacity ? text.size() : capacity;
    record[offset] = static_cast<char>(length);
    record.replace(offset + 1, length, text.substr(0, length));
}

}  // namespace

#ifndef _WIN32  // Windows: temp_dir_win32.cpp
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "postpeak-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern holds the real name only after
    // this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only directories behind; open them up so that all can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator descends into a directory only at the next increment, so the rights added
        // here are in force before it is listed.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}
#endif

std::string StatusRecord(const std::string& boardDirectory, const std::string& dataDirectory,
                         bool useBoardDirectory) {
    std::string record(node_status::kStatusRecordSize, '\0');
    PutCounted(record, node_status::kBoardDirectoryOffset, boardDirectory,
               node_status::kBoardDirectoryMaxLength);
    PutCounted(record, node_status::kDataDirectoryOffset, dataDirectory,
               node_status::kDataDirectoryMaxLength);
    record[node_status::kUseBoardDirectoryOffset] = useBoardDirectory ? 1 : 0;
    return record;
}

std::string BoardRecord(const Board& board) {
    std::string record(base_table::kBoardRecordSize, '\0');
    PutCounted(record, base_table::kBoardNameOffset, board.name, base_table::kBoardNameMaxLength);
    record[base_table::kAreaKindOffset] = static_cast<char>(board.areaKind);
    record[base_table::kFlagLetterOffset] = board.flagLetter;
    record[base_table::kLevelOffset] = static_cast<char>(board.level);
    return record;
}

// Records lie end to end with no header or separator: the board at index 2 starts at twice
// kBoardRecordSize.
std::string BoardFile(const std::vector<Board>& boards) {
    std::string bytes;
    for (const Board& board : boards) bytes += BoardRecord(board);
    return bytes;
}

std::string DosLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::string PostLine(const std::string& base, const std::string& time) {
    return time + "   Message posted on " + base;
}

void MakeDirectories(const std::string& path) {
    std::filesystem::create_directories(path);
}

namespace {

// The path in the \\?\ form on Windows, which takes each name as it is.
std::filesystem::path AsNamed(const std::string& path) {
    std::filesystem::path named = std::filesystem::u8path(path);
#ifdef _WIN32
    std::filesystem::path parent = std::filesystem::absolute(named.parent_path());
    // The prefix turns off Windows's own path handling, so the path must already be absolute and
    // use backslashes. The last name is joined after absolute() has run, because absolute() could
    // alter a name such as CON.
    named = L"\\\\?\\" + (parent / named.filename()).make_preferred().wstring();
#endif
    return named;
}

}  // namespace

void MakeDirectoryAsNamed(const std::string& path) {
    std::filesystem::create_directory(AsNamed(path));
}

std::vector<std::string> NamesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(AsNamed(directory))) {
        std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    // Directory iteration has no set order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path file(path);
    // A bare file name has an empty parent path, for which there is no directory to make.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps the CR LF pairs as given; text mode on Windows would write another CR
    // before each LF.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    // An empty file inserts nothing and sets failbit on bytes, but str() still returns an empty
    // string.
    bytes << in.rdbuf();
    return bytes.str();
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    // The link itself is examined, so a dangling symbolic link counts as existing. A failed lookup
    // gives false.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::string WithRoot(std::string text, const std::string& root) {
    const std::string mark = "{root}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), root);
        // The search resumes behind the inserted text, so a root that itself contains the mark is
        // not expanded again without end.
        at += root.size();
    }
    return text;
}

}  // namespace fixture
