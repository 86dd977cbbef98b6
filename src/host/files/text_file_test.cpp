#include "host/files/text_file.h"

#ifndef _WIN32
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files/files_read.h"
#include "support/fixture.h"
#include "support/host_calls.h"
#include "support/posix_only.h"

namespace {

namespace fs = std::filesystem;

// Reads a whole file the way the program does: a line first, then the test for the end.
std::vector<std::string> ReadLines(const std::string& path, size_t capacity, size_t maxLength,
                                   host::LineEnds ends) {
    std::vector<uint8_t> buffer(capacity);
    host::TextFile file;
    EXPECT_EQ(host::OpenTextForReading(file, path, host::FileKinds::RegularOnly, buffer.data(),
                                       buffer.size()),
              0);
    std::vector<std::string> lines;
    bool atEnd = false;
    do {
        std::string line;
        EXPECT_EQ(host::ReadTextLine(file, line, maxLength, ends), 0);
        lines.push_back(line);
        EXPECT_EQ(host::TextAtEnd(file, atEnd), 0);
    } while (!atEnd && lines.size() < 100);
    EXPECT_EQ(host::CloseText(file), 0);
    return lines;
}

std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TextFileReading, SplitsLinesInTheDosConvention) {
    using Lines = std::vector<std::string>;
    const std::string longLine(300, 'x');
    struct LineCase {
        const char* what;
        std::string bytes;
        size_t maxLength;
        host::LineEnds ends;
        Lines lines;
    };
    const LineCase cases[] = {
        {"CR LF", "ab\r\ncd\r\n", 255, host::LineEnds::Dos, {"ab", "cd"}},
        {"last line unended", "ab\r\ncd", 255, host::LineEnds::Dos, {"ab", "cd"}},
        {"CR alone", "ab\rcd\r", 255, host::LineEnds::Dos, {"ab", "cd"}},
        {"lone LF is text", "a\nb\r\n\nc", 255, host::LineEnds::Dos, {"a\nb", "\nc"}},
        {"only the first LF after CR", "a\r\n\nb", 255, host::LineEnds::Dos, {"a", "\nb"}},
        {"LF ends a line too",
         "a\nb\r\nc\r\rd",
         255,
         host::LineEnds::DosOrLf,
         {"a", "b", "c", "", "d"}},
        {"empty file gives one empty line", "", 255, host::LineEnds::Dos, {""}},
        {"byte 26 ends the text", "ab\r\ncd\x1a\r\nef\r\n", 255, host::LineEnds::Dos, {"ab", "cd"}},
        {"byte 26 after a line end",
         "ab\r\n\x1a"
         "cd",
         255,
         host::LineEnds::Dos,
         {"ab"}},
        {"byte 26 after a CR", "ab\r\x1a\n", 255, host::LineEnds::Dos, {"ab"}},
        {"long line cut, rest skipped",
         longLine + "\r\nnext\r\n",
         255,
         host::LineEnds::Dos,
         {std::string(255, 'x'), "next"}},
        {"short maximum", "abcdef\r\ngh", 3, host::LineEnds::Dos, {"abc", "gh"}},
    };
    fixture::TempDir dir;
    for (const LineCase& c : cases) {
        fixture::WriteFile(dir / "t.txt", c.bytes);
        // Buffer sizes that put every line end, CR LF pair and byte 26 across a refill.
        for (size_t capacity : {1, 2, 3, 7, 128, 4096}) {
            SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(capacity));
            EXPECT_EQ(ReadLines(dir / "t.txt", capacity, c.maxLength, c.ends), c.lines);
        }
    }
}

TEST(TextFileReading, ReadTextBlockHandsOverTheBufferAsItComes) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "t.txt", "ab\r\ncdefg\x1ahij");
    uint8_t buffer[4];
    host::TextFile file;
    ASSERT_EQ(
        host::OpenTextForReading(file, dir / "t.txt", host::FileKinds::RegularOrPipe, buffer, 4),
        0);
    std::string line;
    ASSERT_EQ(host::ReadTextLine(file, line, 255, host::LineEnds::Dos), 0);
    EXPECT_EQ(line, "ab");
    // Blocks are raw bytes: the rest of the buffer first, byte 26 included, then refills.
    std::vector<std::string> blocks;
    for (;;) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(host::ReadTextBlock(file, data, size), 0);
        if (size == 0) break;
        blocks.emplace_back(reinterpret_cast<const char*>(data), size);
    }
    EXPECT_EQ(blocks, (std::vector<std::string>{"cdef", "g\x1ahi", "j"}));
}

// A held read fills the buffer with the reads of a block read (a page, then 128 KiB) and hands it
// over whole, so that the file can be closed before the bytes are looked at: it must stop at the
// end and at a read that brings byte 26 (whose bytes from it on are no text), and say which.
TEST(TextFileReading, AHeldReadFillsTheBufferAndStopsAtTheTextsEnd) {
    constexpr size_t kFile = 300000;
    struct HeldCase {
        const char* what;
        size_t size;
        size_t markAt;  // where byte 26 is, or size for none
        size_t capacity;
        std::vector<size_t> parts;  // every part handed over, the empty one at the end left out
        bool endMark;
    };
    const HeldCase cases[] = {
        {"the whole file in one part", kFile, kFile, 1 << 20, {kFile}, false},
        {"a part as large as the buffer, then the rest",
         kFile,
         kFile,
         200000,
         {200000, 100000},
         false},
        {"byte 26 in the first read", kFile, 100, 1 << 20, {100}, true},
        {"byte 26 in the second read", kFile, 5000, 1 << 20, {5000}, true},
        {"byte 26 last of all", kFile, kFile - 1, 1 << 20, {kFile - 1}, true},
        {"byte 26 in a part after the first", kFile, 250000, 200000, {200000, 50000}, true},
        {"an empty file", 0, 0, 1 << 20, {}, false},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempDir dir;
        std::string bytes;
        for (size_t i = 0; i < c.size; ++i) bytes += static_cast<char>('a' + i % 26);
        if (c.markAt < c.size) bytes[c.markAt] = '\x1a';
        fixture::WriteFile(dir / "t.txt", bytes);
        std::vector<uint8_t> buffer(c.capacity);
        host::TextFile file;
        ASSERT_EQ(host::OpenTextForReading(file, dir / "t.txt", host::FileKinds::RegularOnly,
                                           buffer.data(), buffer.size()),
                  0);
        std::vector<size_t> parts;
        std::string read;
        for (;;) {
            const uint8_t* data = nullptr;
            size_t size = 0;
            ASSERT_EQ(host::ReadTextHeld(file, data, size), 0);
            if (size > 0) parts.push_back(size);
            read.append(reinterpret_cast<const char*>(data), size);
            if (file.physicalEnd || file.endMark) break;
            ASSERT_GT(size, 0u) << "an empty part must be the end";
        }
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(file.endMark, c.endMark);
        EXPECT_EQ(file.physicalEnd, !c.endMark);
        EXPECT_EQ(read, bytes.substr(0, read.size()));
        EXPECT_EQ(host::CloseText(file), 0);
    }
}

TEST(TextFileReading, AFileIsReadAPageFirstThenAWholeBufferAtATime) {
    fixture::TempDir dir;
    std::string bytes;
    for (size_t i = 0; i < 300000; ++i) bytes += static_cast<char>('a' + i % 26);
    fixture::WriteFile(dir / "t.txt", bytes);
    std::vector<uint8_t> buffer(128 << 10);
    host::TextFile file;
    ASSERT_EQ(host::OpenTextForReading(file, dir / "t.txt", host::FileKinds::RegularOrPipe,
                                       buffer.data(), buffer.size()),
              0);
    std::vector<size_t> sizes;
    std::string read;
    for (;;) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(host::ReadTextBlock(file, data, size), 0);
        if (size == 0) break;
        sizes.push_back(size);
        read.append(reinterpret_cast<const char*>(data), size);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{host::kFirstReadSize, 128 << 10, 128 << 10,
                                          300000 - host::kFirstReadSize - (256 << 10)}));
    EXPECT_EQ(read, bytes);
}

TEST(TextFileReading, OpenFailures) {
    fixture::TempDir dir;
    fixture::MakeDirectories(dir / "sub");
    host::TextFile file;
    EXPECT_EQ(host::OpenTextForReading(file, dir / "missing.log", host::FileKinds::RegularOrPipe),
              2);
    EXPECT_EQ(host::OpenTextForReading(file, dir / "none/x.log", host::FileKinds::RegularOrPipe),
              3);
    EXPECT_EQ(host::OpenTextForReading(file, dir / "sub", host::FileKinds::RegularOrPipe), 5);
#ifndef _WIN32  // FIFOs and /dev/zero: a POSIX host's
    // A pipe with no writer must not hold the log scan.
    ASSERT_TRUE(fixture::MakeFifo(dir / "pipe"));
    EXPECT_EQ(host::OpenTextForReading(file, dir / "pipe", host::FileKinds::RegularOnly), 5);
    // Nor may a device that never ends hold the configuration.
    EXPECT_EQ(host::OpenTextForReading(file, "/dev/zero", host::FileKinds::RegularOrPipe), 5);
    ASSERT_EQ(host::OpenTextForReading(file, dir / "pipe", host::FileKinds::RegularOrPipe), 0);
    EXPECT_EQ(host::CloseText(file), 0);
#endif
}

class ReplacingTest : public ::testing::Test {
  protected:
    // Files that other tests read are no concern of these; their inode numbers may come again.
    ReplacingTest() { host::ForgetFilesRead(); }

    // Writes text through CreateTextReplacing; the target stays as it was until the close.
    void Replace(const std::string& path, const std::string& text) {
        host::TextFile file;
        ASSERT_EQ(host::CreateTextReplacing(file, path), 0);
        ASSERT_EQ(host::WriteTextBytes(file, text), 0);
        ASSERT_EQ(host::FlushText(file), 0);
        if (fixture::FileExists(path)) {
            EXPECT_EQ(fixture::ReadFile(path), "old");
        }
        ASSERT_EQ(host::CloseText(file), 0);
    }

    fixture::TempDir dir_;
};

TEST_F(ReplacingTest, PutsTheNewFileInPlaceAtTheClose) {
    fixture::WriteFile(dir_ / "out.txt", "old");
#ifndef _WIN32
    fs::permissions(dir_ / "out.txt", fs::perms(0640));
#endif
    Replace(dir_ / "out.txt", "new");
    EXPECT_EQ(fixture::ReadFile(dir_ / "out.txt"), "new");
    EXPECT_EQ(DirectoryEntries(dir_.path()), std::vector<std::string>{"out.txt"});
#ifndef _WIN32  // Windows files have no mode bits to carry
    struct stat info {};
    ASSERT_EQ(stat((dir_ / "out.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);  // the replaced file's permissions carry over
#endif
}

TEST_F(ReplacingTest, MatchesAnExistingFileIgnoringCaseElseKeepsTheCaseGiven) {
    fixture::WriteFile(dir_ / "bull.txt", "old");
    Replace(dir_.path() + "/BULL.TXT", "new");
    Replace(dir_.path() + "/NEW.TXT", "fresh");
    EXPECT_EQ(DirectoryEntries(dir_.path()), (std::vector<std::string>{"NEW.TXT", "bull.txt"}));
    EXPECT_EQ(fixture::ReadFile(dir_ / "bull.txt"), "new");
    EXPECT_EQ(fixture::ReadFile(dir_ / "NEW.TXT"), "fresh");
}

TEST_F(ReplacingTest, ASymbolicLinkHasItsTargetReplaced) {
    POSTPEAK_SKIP_ON_WINDOWS("symbolic links");
    fixture::WriteFile(dir_ / "real/out.txt", "old");
    fs::create_symlink("real/out.txt", dir_ / "link.txt");
    Replace(dir_ / "link.txt", "new");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
    EXPECT_EQ(fixture::ReadFile(dir_ / "real/out.txt"), "new");
    EXPECT_EQ(DirectoryEntries(dir_ / "real"), std::vector<std::string>{"out.txt"});
}

// It once made the file where the link pointed; but a link planted in a directory that others may
// write would then make a file wherever its planter liked.
TEST_F(ReplacingTest, ADanglingLinkIsNeverFollowedToMakeAFile) {
    POSTPEAK_SKIP_ON_WINDOWS("symbolic links");
    fs::create_directory(dir_ / "real");
    fs::create_symlink("real/out.txt", dir_ / "link.txt");
    fs::create_symlink("gone/out.txt", dir_ / "far.txt");
    host::TextFile file;
    EXPECT_EQ(host::CreateTextReplacing(file, dir_ / "link.txt"), 5);
    EXPECT_EQ(host::CreateTextReplacing(file, dir_ / "far.txt"), 5);
    EXPECT_TRUE(fs::is_empty(dir_ / "real"));
    EXPECT_EQ(DirectoryEntries(dir_.path()),
              (std::vector<std::string>{"far.txt", "link.txt", "real"}));
}

TEST_F(ReplacingTest, ALinkToADirectoryOrInALoopIsRefused) {
    POSTPEAK_SKIP_ON_WINDOWS("symbolic links");
    fs::create_directory(dir_ / "real");
    fs::create_symlink("real", dir_ / "to_directory");
    fs::create_symlink("/", dir_ / "to_root");
    fs::create_symlink("loop_b", dir_ / "loop_a");
    fs::create_symlink("loop_a", dir_ / "loop_b");
    host::TextFile file;
    EXPECT_EQ(host::CreateTextReplacing(file, dir_ / "to_directory"), 5);
    EXPECT_EQ(host::CreateTextReplacing(file, dir_ / "to_root"), 5);
    EXPECT_EQ(host::CreateTextReplacing(file, dir_ / "loop_a"), 3);
    EXPECT_TRUE(fs::is_empty(dir_ / "real"));
}

TEST_F(ReplacingTest, APipeWithAReaderIsWrittenInPlace) {
    POSTPEAK_SKIP_ON_WINDOWS("FIFOs (file_io_win32_test.cpp writes to NUL)");
#ifndef _WIN32
    const std::string pipe = dir_ / "pipe";
    ASSERT_TRUE(fixture::MakeFifo(pipe));
    int reader = fixture::OpenFifoReader(pipe);
    ASSERT_GE(reader, 0);
    host::TextFile file;
    ASSERT_EQ(host::CreateTextReplacing(file, pipe), 0);
    ASSERT_EQ(host::WriteTextLine(file, "to the pipe"), 0);
    ASSERT_EQ(host::CloseText(file), 0);
    std::string got = fixture::ReadDescriptor(reader, 64);
    fixture::CloseDescriptor(reader);
    EXPECT_EQ(got.size(), 13u);
    EXPECT_EQ(got, "to the pipe\r\n");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(DirectoryEntries(dir_.path()), std::vector<std::string>{"pipe"});
    // With nobody to read it, at once and with nothing written, rather than waiting for ever.
    ASSERT_TRUE(fixture::MakeFifo(dir_ / "lonely"));
    EXPECT_EQ(host::CreateTextReplacing(file, dir_ / "lonely"), 5);
#endif
}

TEST_F(ReplacingTest, FailuresLeaveTheOldFileAndNoTemporary) {
    fixture::WriteFile(dir_ / "out.txt", "old");
    {
        // A run that fails between create and close: the file goes out of scope unclosed.
        host::TextFile file;
        ASSERT_EQ(host::CreateTextReplacing(file, dir_ / "out.txt"), 0);
        ASSERT_EQ(host::WriteTextLine(file, "half"), 0);
        ASSERT_EQ(host::FlushText(file), 0);
    }
    EXPECT_EQ(fixture::ReadFile(dir_ / "out.txt"), "old");
    EXPECT_EQ(DirectoryEntries(dir_.path()), std::vector<std::string>{"out.txt"});

    host::TextFile file;
    EXPECT_EQ(host::CreateTextReplacing(file, dir_ / "none/out.txt"), 3);
    fixture::MakeDirectories(dir_ / "sub");
    EXPECT_EQ(host::CreateTextReplacing(file, dir_ / "sub"), 5);
    EXPECT_EQ(DirectoryEntries(dir_.path()), (std::vector<std::string>{"out.txt", "sub"}));
}

TEST_F(ReplacingTest, AFailedRenameRemovesTheTemporary) {
    host::TextFile file;
    ASSERT_EQ(host::CreateTextReplacing(file, dir_ / "out"), 0);
    ASSERT_EQ(host::WriteTextLine(file, "new"), 0);
    // Something takes the name meanwhile that a file cannot be renamed over.
    fixture::WriteFile(dir_ / "out/keep", "k");
    EXPECT_EQ(host::CloseText(file), 5);
    EXPECT_EQ(DirectoryEntries(dir_.path()), std::vector<std::string>{"out"});
    EXPECT_EQ(fixture::ReadFile(dir_ / "out/keep"), "k");
}

}  // namespace
