// The file system calls on Windows: binary files, names in UTF-8 and beyond MAX_PATH, the
// bulletin put in place over the old one (and over one the BBS still holds open), and failures
// as the errno values the callers take them by.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/file_io.h"
#include "host/handle_path.h"
#include "host/text_file.h"
#include "host/win32_errors.h"
#include "host/win32_text.h"
#include "support/fixture.h"

namespace {

namespace file_io = host::file_io;
using file_io::OpenMode;
using namespace std::chrono_literals;

std::string Contents(const std::string& path) {
    file_io::Handle handle = file_io::kNoHandle;
    EXPECT_EQ(file_io::Open(path, OpenMode::Read, handle), 0) << path;
    std::string bytes(4096, '\0');
    size_t got = 0;
    EXPECT_EQ(file_io::ReadFull(handle, bytes.data(), bytes.size(), got), 0);
    EXPECT_EQ(file_io::Close(handle), 0);
    bytes.resize(got);
    return bytes;
}

void Make(const std::string& path, const std::string& bytes) {
    file_io::Handle handle = file_io::kNoHandle;
    ASSERT_EQ(file_io::Open(path, OpenMode::CreateNew, handle), 0) << path;
    ASSERT_EQ(file_io::WriteAll(handle, bytes.data(), bytes.size(), file_io::WriteKind::Data), 0);
    ASSERT_EQ(file_io::Close(handle), 0);
}

// The names in a directory as Windows itself lists them, in UTF-8.
std::vector<std::string> NativeNames(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(host::win32::WidePath(directory + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = host::win32::Utf8(entry.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

TEST(FileIoWin32, FilesAreBinaryWhateverTheyHold) {
    fixture::TempDir dir;
    const std::string bytes = "line\r\nlone LF\nCR\r\x1a end";
    Make(dir / "raw.bin", bytes);
    EXPECT_EQ(fixture::ReadFile(dir / "raw.bin"), bytes);  // read back by another reader
    EXPECT_EQ(Contents(dir / "raw.bin"), bytes);

    host::TextFile text;  // a bulletin's lines end in CR LF, not CR CR LF
    ASSERT_EQ(host::CreateTextReplacing(text, dir / "OUT.TXT"), 0);
    ASSERT_EQ(host::WriteTextLine(text, "one"), 0);
    ASSERT_EQ(host::WriteTextLine(text, "two"), 0);
    ASSERT_EQ(host::CloseText(text), 0);
    EXPECT_EQ(fixture::ReadFile(dir / "OUT.TXT"), "one\r\ntwo\r\n");
}

TEST(FileIoWin32, RenameReplacesTheFileThere) {
    fixture::TempDir dir;
    Make(dir / "old", "old");
    Make(dir / "new", "new");
    EXPECT_EQ(file_io::Rename(dir / "new", dir / "old"), 0);
    EXPECT_EQ(Contents(dir / "old"), "new");
    EXPECT_FALSE(fixture::FileExists(dir / "new"));

    // Twice in a row, as two nightly runs do: the second must replace the first's bulletin.
    for (const char* run : {"first", "second"}) {
        host::TextFile text;
        ASSERT_EQ(host::CreateTextReplacing(text, dir / "BULLETIN.TXT"), 0) << run;
        ASSERT_EQ(host::WriteTextBytes(text, run), 0);
        ASSERT_EQ(host::CloseText(text), 0) << run;
        EXPECT_EQ(fixture::ReadFile(dir / "BULLETIN.TXT"), run);
    }
    EXPECT_EQ(NativeNames(dir.path()).size(), 2u);  // "old" and the bulletin, no temporary
}

// The BBS showing the bulletin to a caller holds it open without sharing its deletion, which a
// replacing rename needs: the rename waits for it up to a second, then fails as access denied.
TEST(FileIoWin32, RenameWaitsForTheTargetToBeLetGo) {
    fixture::TempDir dir;
    Make(dir / "target", "old");
    Make(dir / "first", "first");
    Make(dir / "second", "second");
    auto holdOpen = [&] {
        return CreateFileW(host::win32::Wide(dir / "target").c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    };

    HANDLE held = holdOpen();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread letGo([held] {
        std::this_thread::sleep_for(300ms);
        CloseHandle(held);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(file_io::Rename(dir / "first", dir / "target"), 0);
    letGo.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
    EXPECT_EQ(Contents(dir / "target"), "first");

    held = holdOpen();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(file_io::Rename(dir / "second", dir / "target"), EACCES);
    auto waited = std::chrono::steady_clock::now() - start;
    CloseHandle(held);
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 3s);
    EXPECT_EQ(Contents(dir / "target"), "first");
    EXPECT_TRUE(fixture::FileExists(dir / "second"));
}

// Names in UTF-8 reach Windows as the same characters, and come back from it so.
TEST(FileIoWin32, NamesBeyondAsciiAndBeyondMaxPath) {
    fixture::TempDir dir;
    std::string deep = dir.path();
    while (deep.size() < 300) {
        deep +=
            "/\xC3\x9C"
            "bersicht-der-Br\xC3\xA4"
            "tter";  // "Übersicht-der-Bretter"
        ASSERT_TRUE(CreateDirectoryW(host::win32::WidePath(deep).c_str(), nullptr)) << deep;
    }
    const std::string file = deep + "/J\xC3\xB6rg.txt";
    Make(file, "long");
    EXPECT_EQ(Contents(file), "long");
    EXPECT_EQ(NativeNames(deep), std::vector<std::string>{"J\xC3\xB6rg.txt"});

    std::vector<std::string> names;
    EXPECT_EQ(file_io::ListDirectory(deep, names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"J\xC3\xB6rg.txt"});
    file_io::FileInfo info;
    EXPECT_EQ(file_io::StatPath(file, info), 0);
    EXPECT_EQ(info.kind, file_io::FileKind::Regular);
    EXPECT_EQ(info.size, 4);
    EXPECT_EQ(file_io::ProbePath(deep, true, info), 0);
    EXPECT_EQ(info.kind, file_io::FileKind::Directory);

    file_io::Handle handle = file_io::kNoHandle;
    std::string temporary;
    ASSERT_EQ(file_io::CreateUnique(deep + "/.J\xC3\xB6rg.txt.", handle, temporary), 0);
    EXPECT_EQ(file_io::WriteAll(handle, "new", 3, file_io::WriteKind::Data), 0);
    EXPECT_EQ(file_io::Sync(handle), 0);
    EXPECT_EQ(file_io::Close(handle), 0);
    EXPECT_EQ(file_io::Rename(temporary, file), 0);
    EXPECT_EQ(Contents(file), "new");
    EXPECT_EQ(file_io::Remove(file), 0);
    EXPECT_EQ(file_io::ListDirectory(deep, names), 0);
    EXPECT_TRUE(names.empty());
}

// The position stays where it was, as pread and ftruncate leave it on POSIX.
TEST(FileIoWin32, ReadAtAndTruncateLeaveThePosition) {
    fixture::TempDir dir;
    Make(dir / "f", "0123456789");
    file_io::Handle handle = file_io::kNoHandle;
    ASSERT_EQ(file_io::Open(dir / "f", OpenMode::Update, handle), 0);
    char buffer[4] = {};
    size_t got = 0;
    ASSERT_EQ(file_io::Seek(handle, 2), 0);
    ASSERT_EQ(file_io::ReadAt(handle, buffer, 3, 6, got), 0);
    EXPECT_EQ(std::string(buffer, got), "678");
    ASSERT_EQ(file_io::Truncate(handle, 8), 0);
    ASSERT_EQ(file_io::ReadSome(handle, buffer, 2, got), 0);
    EXPECT_EQ(std::string(buffer, got), "23");
    ASSERT_EQ(file_io::ReadAt(handle, buffer, 4, 6, got), 0);
    EXPECT_EQ(std::string(buffer, got), "67");  // short at the new end
    EXPECT_EQ(file_io::Close(handle), 0);
    EXPECT_EQ(fixture::ReadFile(dir / "f"), "01234567");
}

// Paths given back split at "/" as the portable code splits them, and a handle names its file.
TEST(FileIoWin32, PathsComeBackWithSlashes) {
    fixture::TempDir dir;
    Make(dir / "f.txt", "x");
    std::string real;
    ASSERT_EQ(file_io::RealPath(dir.path() + "\\.\\f.txt", real), 0);
    EXPECT_EQ(real.find('\\'), std::string::npos) << real;
    EXPECT_NE(real.rfind("/f.txt"), std::string::npos) << real;
    EXPECT_EQ(real.find("//?/"), std::string::npos) << real;
    EXPECT_EQ(Contents(real), "x");

    file_io::Handle handle = file_io::kNoHandle;
    ASSERT_EQ(file_io::Open(dir / "f.txt", OpenMode::Read, handle), 0);
    EXPECT_EQ(host::HandlePath(handle), dir / "f.txt");
    file_io::LetGo(handle);
    EXPECT_EQ(host::HandlePath(handle), "fd:-1");
}

// Each failure as the errno its callers read: a missing file is 2, a missing directory on the
// way 3, and so on (host_errors.cpp). A read-only file is removed as unlink removes it.
TEST(FileIoWin32, FailuresAsTheErrnoValuesPromised) {
    fixture::TempDir dir;
    Make(dir / "file", "x");
    fixture::MakeDirectories(dir / "sub");
    file_io::Handle handle = file_io::kNoHandle;
    std::string path;
    file_io::FileInfo info;
    std::vector<std::string> names;
    struct FailureCase {
        const char* what;
        int error;
        int expected;
    };
    const FailureCase cases[] = {
        {"missing file", file_io::Open(dir / "none", OpenMode::Read, handle), ENOENT},
        {"missing directory", file_io::Open(dir / "none/x", OpenMode::Read, handle), ENOTDIR},
        {"a file as directory", file_io::Open(dir / "file/x", OpenMode::Read, handle), ENOTDIR},
        {"unique name in a missing directory",
         file_io::CreateUnique(dir / "none/.x.", handle, path), ENOENT},
        {"new file over an old one", file_io::Open(dir / "file", OpenMode::CreateNew, handle),
         EEXIST},
        {"directory to update", file_io::Open(dir / "sub", OpenMode::Update, handle), EACCES},
        {"truncating what is not there", file_io::Open(dir / "none", OpenMode::Truncate, handle),
         ENOENT},
        {"stat of nothing", file_io::StatPath(dir / "none", info), ENOENT},
        {"a handle not open", file_io::Stat(1234, info), EBADF},
        {"listing a file", file_io::ListDirectory(dir / "file", names), ENOTDIR},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.error, c.expected);
    }
    EXPECT_EQ(handle, file_io::kNoHandle);

    // Reading a directory opens, as on POSIX, for the caller to see that it is one.
    ASSERT_EQ(file_io::Open(dir / "sub", OpenMode::Read, handle), 0);
    EXPECT_EQ(file_io::Stat(handle, info), 0);
    EXPECT_EQ(info.kind, file_io::FileKind::Directory);
    file_io::LetGo(handle);

    ASSERT_EQ(file_io::Open(dir / "file", OpenMode::Update, handle), 0);
    EXPECT_EQ(file_io::SetPermissions(handle, 0444), 0);
    EXPECT_EQ(file_io::Stat(handle, info), 0);
    EXPECT_EQ(info.permissions, 0444u);
    file_io::LetGo(handle);
    EXPECT_EQ(file_io::Remove(dir / "file"), 0);
    EXPECT_FALSE(fixture::FileExists(dir / "file"));
}

TEST(FileIoWin32, WindowsErrorsByMeaning) {
    struct ErrorCase {
        DWORD error;
        int expected;
    };
    const ErrorCase cases[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT},
        {ERROR_INVALID_NAME, ENOENT},
        {ERROR_PATH_NOT_FOUND, ENOTDIR},
        {ERROR_BAD_NETPATH, ENOTDIR},
        {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
        {ERROR_ACCESS_DENIED, EACCES},
        {ERROR_SHARING_VIOLATION, EACCES},
        {ERROR_LOCK_VIOLATION, EACCES},
        {ERROR_DISK_FULL, ENOSPC},
        {ERROR_HANDLE_DISK_FULL, ENOSPC},
        {1295, ENOSPC},  // a disk quota
        {ERROR_WRITE_PROTECT, EROFS},
        {ERROR_NOT_SAME_DEVICE, EXDEV},
        {ERROR_FILE_EXISTS, EEXIST},
        {ERROR_ALREADY_EXISTS, EEXIST},
        {ERROR_INVALID_HANDLE, EBADF},
        {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
        {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
        {ERROR_CRC, EIO},
        {ERROR_NOT_READY, EIO},
        {ERROR_SUCCESS, 0},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(host::win32::ErrnoOf(c.error), c.expected);
    }
}

}  // namespace
