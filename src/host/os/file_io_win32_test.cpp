// The file system calls on Windows: binary files, names in UTF-8 and beyond MAX_PATH, a directory
// held where it is, the bulletin put in place over the old one (and refused at once over one the
// BBS holds open), appends at the end under a lock that keeps nobody from reading, owners and
// identities, a keyboard break that cancels a waiting read, and failures as the errno values the
// callers take them by.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/os/file_io.h"
#include "host/os/handle_path.h"
#include "host/os/terminal_control.h"
#include "host/os/win32_console.h"
#include "host/os/win32_errors.h"
#include "host/os/win32_text.h"
#include "support/fixture.h"
#include "support/listing.h"

namespace {

namespace file_io = host::file_io;
using file_io::Handle;
using file_io::OpenMode;
using namespace std::chrono_literals;

std::string Contents(const std::string& path) {
    Handle handle = file_io::kNoHandle;
    EXPECT_EQ(file_io::Open(path, OpenMode::Read, handle), 0) << path;
    std::string bytes(4096, '\0');
    size_t got = 0;
    EXPECT_EQ(file_io::ReadFull(handle, bytes.data(), bytes.size(), got), 0);
    EXPECT_EQ(file_io::Close(handle), 0);
    bytes.resize(got);
    return bytes;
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

std::vector<std::string> Listed(const std::string& text) {
    std::vector<std::string> names;
    for (size_t start = 0; start < text.size(); start = text.find('\0', start) + 1) {
        names.push_back(text.c_str() + start);
    }
    return names;
}

// A directory held for the test's length.
struct Held {
    explicit Held(const std::string& path) {
        EXPECT_EQ(file_io::OpenDirectory(file_io::kNoHandle, path, handle), 0) << path;
    }
    ~Held() { file_io::LetGo(handle); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Handle handle = file_io::kNoHandle;
};

TEST(FileIoWin32, FilesAreBinaryWhateverTheyHold) {
    fixture::TempDir dir;
    const std::string bytes = "line\r\nlone LF\nCR\r\x1a end";
    Held held(dir.path());
    Handle handle = file_io::kNoHandle;
    ASSERT_EQ(file_io::OpenIn(held.handle, "raw.bin", OpenMode::CreateAppend, handle), 0);
    ASSERT_EQ(file_io::WriteAll(handle, bytes.data(), bytes.size(), file_io::WriteKind::Data), 0);
    ASSERT_EQ(file_io::Close(handle), 0);
    EXPECT_EQ(fixture::ReadFile(dir / "raw.bin"), bytes);  // read back by another reader
    EXPECT_EQ(Contents(dir / "raw.bin"), bytes);
}

// Windows has no files without a name: the bulletin is made under a temporary one instead
// (text_file_win32_test.cpp).
TEST(FileIoWin32, NoFileWithoutAName) {
    fixture::TempDir dir;
    Held held(dir.path());
    Handle handle = file_io::kNoHandle;
    EXPECT_EQ(file_io::CreateUnnamed(held.handle, 0666, handle), EOPNOTSUPP);
}

// The BBS showing the bulletin to a caller holds it open without sharing its deletion, which a
// replacing rename needs: the rename fails at once, saying the file is held (EBUSY), and succeeds
// once the holder lets go; a rename refused for want of rights (a read-only target) stays EACCES.
TEST(FileIoWin32, RenameOverAHeldTargetFailsAtOnce) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "target", "old");
    fixture::WriteFile(dir / "new", "new");
    Held held(dir.path());
    HANDLE open =
        CreateFileW(host::win32::WidePath(dir / "target").c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file_io::RenameIn(held.handle, "new", "target"), EBUSY);
    CloseHandle(open);
    EXPECT_EQ(Contents(dir / "target"), "old");
    EXPECT_EQ(file_io::RenameIn(held.handle, "new", "target"), 0);
    EXPECT_EQ(Contents(dir / "target"), "new");
}

// A directory held stays where it is: it can be neither renamed nor removed meanwhile, so the
// names made in it are made where the run looked; its files come and go as ever.
TEST(FileIoWin32, ADirectoryHeldStaysWhereItIs) {
    fixture::TempDir dir;
    fixture::MakeDirectories(dir / "out");
    {
        Held held(dir / "out");
        EXPECT_FALSE(MoveFileExW(host::win32::Wide(dir / "out").c_str(),
                                 host::win32::Wide(dir / "moved").c_str(), 0));
        EXPECT_FALSE(RemoveDirectoryW(host::win32::Wide(dir / "out").c_str()));
        Handle file = file_io::kNoHandle;
        std::string name;
        ASSERT_EQ(file_io::CreateUniqueIn(held.handle, ".T.", 0666, file, name), 0);
        EXPECT_EQ(name.size(), 9u);
        EXPECT_EQ(file_io::Close(file), 0);
        EXPECT_EQ(file_io::RenameIn(held.handle, name, "T"), 0);
        std::vector<std::string> names;
        EXPECT_EQ(file_io::ListIn(held.handle, names), 0);
        EXPECT_EQ(names, std::vector<std::string>{"T"});
        EXPECT_EQ(file_io::RemoveIn(held.handle, "T"), 0);
        // A relative path is taken from the directory held, an absolute one as it is.
        Handle inner = file_io::kNoHandle;
        fixture::MakeDirectories(dir / "out/in");
        EXPECT_EQ(file_io::OpenDirectory(held.handle, "in", inner), 0);
        EXPECT_TRUE(host::HandlePath(inner).ends_with("\\out\\in")) << host::HandlePath(inner);
        file_io::LetGo(inner);
        EXPECT_EQ(file_io::OpenDirectory(held.handle, dir / "out/in", inner), 0);
        file_io::LetGo(inner);
        EXPECT_EQ(file_io::OpenDirectory(held.handle, "none", inner), ENOENT);
    }
    EXPECT_TRUE(MoveFileExW(host::win32::Wide(dir / "out").c_str(),
                            host::win32::Wide(dir / "moved").c_str(), 0));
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
    Held held(deep);
    Handle handle = file_io::kNoHandle;
    std::string temporary;
    ASSERT_EQ(file_io::CreateUniqueIn(held.handle, ".J\xC3\xB6rg.txt.", 0666, handle, temporary),
              0);
    EXPECT_EQ(file_io::WriteAll(handle, "long", 4, file_io::WriteKind::Data), 0);
    EXPECT_EQ(file_io::Sync(handle), 0);
    EXPECT_EQ(file_io::Close(handle), 0);
    EXPECT_EQ(file_io::RenameIn(held.handle, temporary, "J\xC3\xB6rg.txt"), 0);
    const std::string file = deep + "/J\xC3\xB6rg.txt";
    EXPECT_EQ(Contents(file), "long");
    EXPECT_EQ(NativeNames(deep), std::vector<std::string>{"J\xC3\xB6rg.txt"});

    std::string names;
    EXPECT_EQ(listing::AllNames(deep, names), 0);
    EXPECT_EQ(Listed(names), std::vector<std::string>{"J\xC3\xB6rg.txt"});
    file_io::FileInfo info;
    EXPECT_EQ(file_io::ProbePath(file, true, info), 0);
    EXPECT_EQ(info.kind, file_io::FileKind::Regular);
    EXPECT_EQ(info.size, 4);
    EXPECT_EQ(file_io::ProbePath(deep, true, info), 0);
    EXPECT_EQ(info.kind, file_io::FileKind::Directory);
    EXPECT_EQ(file_io::RemoveIn(held.handle, "J\xC3\xB6rg.txt"), 0);
    EXPECT_EQ(listing::AllNames(deep, names), 0);
    EXPECT_TRUE(names.empty());
}

// A log opened for appending is written at its end wherever its position stands, as O_APPEND
// writes; its lock keeps other runs waiting but nobody from reading it; reads at an offset and a
// cut leave the position where it was, as pread and ftruncate do.
TEST(FileIoWin32, AppendsGoToTheEndUnderALockThatLetsOthersRead) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "LOG", "0123456789");
    Held held(dir.path());
    Handle log = file_io::kNoHandle;
    ASSERT_EQ(file_io::OpenIn(held.handle, "LOG", OpenMode::Append, log), 0);
    ASSERT_EQ(file_io::Lock(log, 0), 0);
    Handle other = file_io::kNoHandle;
    ASSERT_EQ(file_io::OpenIn(held.handle, "LOG", OpenMode::Append, other), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(file_io::Lock(other, 100), EWOULDBLOCK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
    EXPECT_EQ(fixture::ReadFile(dir / "LOG"), "0123456789");

    char buffer[4] = {};
    size_t got = 0;
    ASSERT_EQ(file_io::Seek(log, 2), 0);
    ASSERT_EQ(file_io::ReadAt(log, buffer, 3, 6, got), 0);
    EXPECT_EQ(std::string(buffer, got), "678");
    ASSERT_EQ(file_io::Truncate(log, 8), 0);
    ASSERT_EQ(file_io::ReadSome(log, buffer, 2, got), 0);
    EXPECT_EQ(std::string(buffer, got), "23");
    ASSERT_EQ(file_io::ReadAt(log, buffer, 4, 6, got), 0);
    EXPECT_EQ(std::string(buffer, got), "67");  // short at the new end
    ASSERT_EQ(file_io::WriteAll(log, "AB", 2, file_io::WriteKind::Data), 0);
    EXPECT_EQ(file_io::Close(log), 0);
    EXPECT_EQ(file_io::Lock(other, 0), 0);  // given up with the handle
    ASSERT_EQ(file_io::WriteAll(other, "C", 1, file_io::WriteKind::Data), 0);
    EXPECT_EQ(file_io::Close(other), 0);
    EXPECT_EQ(fixture::ReadFile(dir / "LOG"), "01234567ABC");
}

// The same file by any way is the same identity, another file another; the run owns what it
// makes; what Windows has none of is refused or needs nothing.
TEST(FileIoWin32, OwnersAndIdentities) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "a", "a");
    fixture::WriteFile(dir / "b", "b");
    Held held(dir.path());
    file_io::FileInfo byName, opened, other, directory;
    ASSERT_EQ(file_io::ProbeIn(held.handle, "a", byName), 0);
    Handle handle = file_io::kNoHandle;
    ASSERT_EQ(file_io::OpenForReadingIn(held.handle, "A", handle), 0);  // names ignore case
    ASSERT_EQ(file_io::Stat(handle, opened), 0);
    ASSERT_EQ(file_io::ProbeIn(held.handle, "b", other), 0);
    EXPECT_EQ(opened.device, byName.device);
    EXPECT_EQ(opened.inode, byName.inode);
    EXPECT_NE(other.inode, byName.inode);
    EXPECT_EQ(byName.kind, file_io::FileKind::Regular);
    EXPECT_EQ(byName.owner, file_io::RunningUser());
    ASSERT_EQ(file_io::ProbeIn(held.handle, ".", directory), 0);
    EXPECT_EQ(directory.kind, file_io::FileKind::Directory);

    EXPECT_EQ(file_io::LinkIn(handle, held.handle, "a2"), 0);  // another name, the same file
    ASSERT_EQ(file_io::ProbeIn(held.handle, "a2", other), 0);
    EXPECT_EQ(other.inode, byName.inode);
    EXPECT_EQ(file_io::LinkIn(handle, held.handle, "b"), EEXIST);

    EXPECT_EQ(file_io::SetOwner(handle, 0, 0), EPERM);
    EXPECT_EQ(file_io::WouldBlock(handle), 0);
    EXPECT_EQ(file_io::Sync(held.handle), EINVAL);
    file_io::LetGo(handle);
    std::string link;
    EXPECT_EQ(file_io::ReadLinkIn(held.handle, "a", link), EINVAL);  // no link
}

// A keyboard break comes on a thread of its own; a read that waits for a writer who writes
// nothing ends with EINTR, as on POSIX, rather than holding the run for ever.
TEST(FileIoWin32, AKeyboardBreakCancelsAWaitingRead) {
    const std::wstring name =
        L"\\\\.\\pipe\\postpeak-test-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096,
                                     4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    host::TakeSignals(false);  // this thread is the program's
    Handle reader = file_io::kNoHandle;
    ASSERT_EQ(file_io::Open(host::win32::Utf8(name), OpenMode::Read, reader), 0);
    ConnectNamedPipe(server, nullptr);
    std::thread control([] {
        std::this_thread::sleep_for(200ms);
        host::win32::ActOnConsoleEvent(CTRL_C_EVENT);
    });
    char buffer[16];
    size_t got = 0;
    auto start = std::chrono::steady_clock::now();
    int error = file_io::ReadSome(reader, buffer, sizeof buffer, got);
    auto waited = std::chrono::steady_clock::now() - start;
    host::ClearBreakRequest();
    control.join();
    file_io::LetGo(reader);
    CloseHandle(server);
    EXPECT_EQ(error, EINTR);
    EXPECT_LT(waited, 3s);
}

// Each failure as the errno its callers read: a missing file is 2, a missing directory on the
// way 3, and so on (host_errors.cpp). A read-only file is removed as unlink removes it.
TEST(FileIoWin32, FailuresAsTheErrnoValuesPromised) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "file", "x");
    fixture::MakeDirectories(dir / "sub");
    Held held(dir.path());
    Handle handle = file_io::kNoHandle;
    std::string name, names;
    file_io::FileInfo info;
    struct FailureCase {
        const char* what;
        int error;
        int expected;
    };
    const FailureCase cases[] = {
        {"missing file", file_io::Open(dir / "none", OpenMode::Read, handle), ENOENT},
        {"missing directory", file_io::Open(dir / "none/x", OpenMode::Read, handle), ENOTDIR},
        {"a file as directory", file_io::Open(dir / "file/x", OpenMode::Read, handle), ENOTDIR},
        {"holding a missing directory",
         file_io::OpenDirectory(file_io::kNoHandle, dir / "none", handle), ENOENT},
        {"holding a file", file_io::OpenDirectory(file_io::kNoHandle, dir / "file", handle),
         ENOTDIR},
        {"new file over an old one",
         file_io::OpenIn(held.handle, "file", OpenMode::CreateAppend, handle), EEXIST},
        {"directory to write", file_io::OpenIn(held.handle, "sub", OpenMode::Write, handle),
         EACCES},
        {"writing what is not there", file_io::OpenIn(held.handle, "none", OpenMode::Write, handle),
         ENOENT},
        {"probe of nothing", file_io::ProbeIn(held.handle, "none", info), ENOENT},
        {"a handle not open", file_io::Stat(1234, info), EBADF},
        {"a name in what is no directory", file_io::ProbeIn(1234, "x", info), EBADF},
        {"listing a file", listing::AllNames(dir / "file", names), ENOTDIR},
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
}

// The read-only attribute is the one mode bit: a file that has it is not written, and is removed
// as unlink removes a file of mode 0444 on POSIX.
TEST(FileIoWin32, AReadOnlyFileIsNotWrittenAndGoes) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "file", "x");
    Held held(dir.path());
    Handle handle = file_io::kNoHandle;
    ASSERT_EQ(file_io::OpenIn(held.handle, "file", OpenMode::Write, handle), 0);
    EXPECT_EQ(file_io::SetPermissions(handle, 0444), 0);
    file_io::FileInfo info;
    EXPECT_EQ(file_io::Stat(handle, info), 0);
    EXPECT_EQ(info.permissions, 0444u);
    file_io::LetGo(handle);
    HANDLE written = CreateFileW(host::win32::Wide(dir / "file").c_str(), GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    bool writable = written != INVALID_HANDLE_VALUE;
    if (writable) CloseHandle(written);
    if (!writable) {
        EXPECT_EQ(file_io::OpenIn(held.handle, "file", OpenMode::Write, handle), EACCES);
    }
    EXPECT_EQ(file_io::RemoveIn(held.handle, "file"), 0);
    EXPECT_FALSE(fixture::FileExists(dir / "file"));
    // Wine run by root lets root write what Linux's root may write.
    if (writable) GTEST_SKIP() << "this host lets the run write a read-only file (wine as root)";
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
        {ERROR_SHARING_VIOLATION, EBUSY},
        {ERROR_LOCK_VIOLATION, EBUSY},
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
        {ERROR_OPERATION_ABORTED, EINTR},  // cancelled by a keyboard break
        {ERROR_NOT_A_REPARSE_POINT, EINVAL},
        {ERROR_NOT_SUPPORTED, EOPNOTSUPP},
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
