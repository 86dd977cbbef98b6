/*
 * Runs the host::file_io calls against real pipes, temporary directories and signals, and checks
 * the errno value each returns as well as the bytes, names or attributes it leaves behind. Small
 * owners set the scene: ThreadSignal swaps a signal's handling and restores it, Pipe holds two
 * connected ends, and OpenDirectoryTest keeps a directory open for the calls that take a name in
 * it. The waiting tests pair the call under test with a helper thread that sends a signal, writes
 * or closes after a short sleep. That thread must be joined before the objects it refers to are
 * destroyed. Signal handling, the break request and the umask belong to the whole process, so a
 * test that changes them has to put them back.
 */
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/os/file_io.h"
#include "host/os/terminal_control.h"
#include "support/fixture.h"
#include "support/listing.h"

namespace {

namespace fs = std::filesystem;
namespace file_io = host::file_io;
using namespace std::chrono_literals;

// Counts up over the whole process and is not reset, so a test takes its value first and checks
// the difference. It is atomic because a signal handler changes it.
std::atomic<int> signalsTaken{0};

void TakeSignal(int) {
    ++signalsTaken;
}

// A signal's handling for the life of the object, and its sending to the thread that made it:
// SIGUSR1 handled without SA_RESTART, so that it interrupts a call that waits as a Ctrl-C does in
// the program; or SIGINT, the keyboard break's handler installed as the run installs it, and the
// break cleared at the end.
class ThreadSignal {
  public:
    // The target is the constructing thread, so the object must be made on the thread whose call
    // is to be interrupted, even when another thread calls Send.
    explicit ThreadSignal(int signal) : signal_(signal), target_(pthread_self()) {
        if (signal == SIGINT) {
            // A null new action changes nothing and just reads the present handling. It has to
            // come before TakeSignals installs its own, or the destructor would have nothing right
            // to restore.
            sigaction(SIGINT, nullptr, &old_);
            host::TakeSignals(false);  // as a run whose output is no terminal
            return;
        }
        struct sigaction action {};
        action.sa_handler = TakeSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(signal, &action, &old_);
    }
    ~ThreadSignal() {
        // The request outlives the signal: left set, it would make the reads of later tests return
        // EINTR before they start.
        if (signal_ == SIGINT) host::ClearBreakRequest();
        sigaction(signal_, &old_, nullptr);
    }
    // A copy would restore the old handling a second time, perhaps while the first object still
    // needs its own.
    ThreadSignal(const ThreadSignal&) = delete;
    ThreadSignal& operator=(const ThreadSignal&) = delete;

    // A signal sent to the process could be taken by any thread that does not block it, and the
    // waiting call might then go on undisturbed; pthread_kill picks the thread.
    void Send() const { pthread_kill(target_, signal_); }

  private:
    int signal_;
    pthread_t target_;
    struct sigaction old_ {};
};

// Owns both ends of a pipe. A test may let go of an end early to signal the end of the data; the
// destructor then calls LetGo on that same variable once more, which the tests count on being
// harmless.
class Pipe {
  public:
    Pipe() {
        int ends[2];
        // The ASSERT macros return a value expression, which a constructor does not allow, so a
        // failure is thrown instead.
        if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
        reader = ends[0];
        writer = ends[1];
    }
    ~Pipe() {
        file_io::LetGo(reader);
        file_io::LetGo(writer);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    file_io::Handle reader = file_io::kNoHandle;
    file_io::Handle writer = file_io::kNoHandle;
};

// Calls write itself, so that the reading tests do not depend on WriteAll. A failed ASSERT leaves
// just this function, and the calling test goes on.
void Put(file_io::Handle handle, const std::string& bytes) {
    ASSERT_EQ(write(handle, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(FileIoReading, ReadFullGathersWhatComesInPiecesUpToTheEnd) {
    Pipe pipe;
    // The first read asks for 5 bytes and must join "abc" and "de", across the pause between them.
    // The second asks for 5 again, gets the 2 of "fg" and then meets the end, which counts as
    // success with got at 2.
    std::thread writer([&] {
        Put(pipe.writer, "abc");
        std::this_thread::sleep_for(20ms);
        Put(pipe.writer, "de");
        std::this_thread::sleep_for(20ms);
        Put(pipe.writer, "fg");
        // This close makes the end. With the writer still open, the second ReadFull would wait for
        // three more bytes that do not come.
        file_io::LetGo(pipe.writer);
    });
    char buffer[5] = {};
    size_t got = 0;
    EXPECT_EQ(file_io::ReadFull(pipe.reader, buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(buffer, got), "abcde");
    EXPECT_EQ(file_io::ReadFull(pipe.reader, buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(buffer, got), "fg");  // short only at the end
    writer.join();
}

// The mask can only be read by setting it, so it is 0 for a moment for the whole process. Call
// this while no other thread is creating files.
mode_t Umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The signal comes at about 50 ms and the byte at about 100 ms, so ReadSome has to take the
// interruption, wait again and return the byte with error 0.
TEST(FileIoReading, AReadThatASignalInterruptsIsMadeAgain) {
    ThreadSignal interrupting(SIGUSR1);
    Pipe pipe;
    std::thread other([&] {
        std::this_thread::sleep_for(50ms);  // the read below is waiting by then
        interrupting.Send();
        std::this_thread::sleep_for(50ms);
        Put(pipe.writer, "x");
    });
    int before = signalsTaken;
    char buffer[16] = {};
    size_t got = 0;
    EXPECT_EQ(file_io::ReadSome(pipe.reader, buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(buffer, got), "x");
    other.join();
    // Proves that the signal did arrive; otherwise the test would also pass with a read that was
    // not interrupted at all.
    EXPECT_EQ(signalsTaken - before, 1);
}

TEST(FileIoReading, AKeyboardBreakStopsAReadThatWaitsInsteadOfMakingItAgain) {
    ThreadSignal breaks(SIGINT);
    Pipe pipe;
    std::thread other([&] {
        std::this_thread::sleep_for(50ms);  // the read below is waiting by then
        breaks.Send();
        std::this_thread::sleep_for(200ms);
        Put(pipe.writer, "x");  // what a read made again would get
    });
    char buffer[16] = {};
    // Starts at 1 so that the check for 0 below shows ReadSome setting it on failure too.
    size_t got = 1;
    EXPECT_EQ(file_io::ReadSome(pipe.reader, buffer, sizeof buffer, got), EINTR);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(host::BreakRequested());
    // The helper is still asleep when the read returns, and it has yet to write to the pipe, so it
    // must finish before the pipe is closed.
    other.join();
}

// The file's bytes are ready and a read of them would not wait, so EINTR here can come only from a
// look at the break request, not from an interrupted call.
TEST(FileIoReading, APendingKeyboardBreakStopsEveryReadBeforeItStarts) {
    ThreadSignal breaks(SIGINT);
    fixture::TempDir dir;
    fixture::WriteFile(dir / "f", "hello");
    file_io::Handle handle = file_io::kNoHandle;
    ASSERT_EQ(file_io::Open(dir / "f", file_io::OpenMode::Read, handle), 0);
    // Sent by the thread to itself, so the handler has run by the time the call returns and the
    // request can be tested at once.
    breaks.Send();
    ASSERT_TRUE(host::BreakRequested());
    char buffer[8];
    size_t got = 0;
    EXPECT_EQ(file_io::ReadSome(handle, buffer, sizeof buffer, got), EINTR);
    EXPECT_EQ(file_io::ReadFull(handle, buffer, sizeof buffer, got), EINTR);
    EXPECT_EQ(file_io::ReadAt(handle, buffer, sizeof buffer, 0, got), EINTR);
    // With the request gone the same handle reads again. Getting "hello" from its first letter
    // also shows that the three refused reads left the position at 0.
    host::ClearBreakRequest();
    EXPECT_EQ(file_io::ReadSome(handle, buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(buffer, got), "hello");
    file_io::LetGo(handle);
}

// Signals while the writer waits on a full pipe cut its writes short or interrupt them; every
// byte must still arrive, once and in order.
TEST(FileIoWriting, WriteAllGoesOnAfterShortAndInterruptedWrites) {
    ThreadSignal interrupting(SIGUSR1);
    Pipe pipe;
    // A mebibyte is far more than a pipe usually holds, so the writer has to wait for the reader
    // again and again.
    std::string data(1 << 20, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes. With i * 7 alone, losing
    // a 4096-byte chunk would not show in the bytes, as 4096 * 7 is a multiple of 256; with the
    // term the bytes after the gap differ by 16 or 17.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
    std::string received;
    std::thread reader([&] {
        char chunk[4096];
        for (int reads = 1;; ++reads) {
            ssize_t n = read(pipe.reader, chunk, sizeof chunk);
            // The signals go to the writing thread, so this read is not cut off by them; 0 comes
            // when the test lets go of the writer after WriteAll.
            if (n <= 0) break;
            received.append(chunk, static_cast<size_t>(n));
            // With full chunks this is once in 64 KiB, about 16 rounds for the whole data.
            if (reads % 16 == 0) {
                // The first cuts the write that is waiting short; the second comes while the
                // next write waits with nothing written yet, and interrupts it.
                interrupting.Send();
                // Nothing is read during the sleep, so the writer fills the pipe and is waiting
                // again when the next signal comes.
                std::this_thread::sleep_for(1ms);
                interrupting.Send();
                std::this_thread::sleep_for(1ms);
            }
        }
    });
    int before = signalsTaken;
    EXPECT_EQ(file_io::WriteAll(pipe.writer, data.data(), data.size(), file_io::WriteKind::Data),
              0);
    file_io::LetGo(pipe.writer);
    reader.join();
    // No exact count is possible, as a signal sent while the same one is still pending merges with
    // it. One is enough to show that the writing was disturbed.
    EXPECT_GT(signalsTaken - before, 0);
    EXPECT_EQ(received.size(), data.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both megabyte strings.
    EXPECT_TRUE(received == data);
}

// A directory of the test's, held open as the calls by name in a directory want it.
class OpenDirectoryTest : public ::testing::Test {
  protected:
    OpenDirectoryTest() {
        EXPECT_EQ(file_io::OpenDirectory(file_io::kNoHandle, dir_.path(), dir), 0);
    }
    // Runs before the members are destroyed, so the directory is no longer held open when dir_
    // goes.
    ~OpenDirectoryTest() override { file_io::LetGo(dir); }

    std::string Path(const std::string& name) const { return dir_ / name; }
    // The "-" for a missing file keeps it apart from an empty one, which gives "".
    std::string Bytes(const std::string& name) const {
        return fixture::FileExists(Path(name)) ? fixture::ReadFile(Path(name)) : "-";
    }

    fixture::TempDir dir_;
    file_io::Handle dir = file_io::kNoHandle;
};

class FileIoOpening : public OpenDirectoryTest {};

TEST_F(FileIoOpening, EachModeOpensWhatItShould) {
    struct ModeCase {
        const char* what;
        std::string name;
        file_io::OpenMode mode;
        int error;
        std::string after;  // the file's bytes after "xy" was written; "-" for no file
    };
    // Write starts at the first byte and does not shorten the file, so "xy" over "old" leaves
    // "xyd", while Append gives "oldxy". In the refused cases the bytes must be as they were, and
    // the dangling link's target must still not exist.
    const ModeCase cases[] = {
        {"write", "present", file_io::OpenMode::Write, 0, "xyd"},
        {"write, absent", "absent", file_io::OpenMode::Write, ENOENT, "-"},
        {"write, a link", "link", file_io::OpenMode::Write, ELOOP, "old"},
        {"append", "present", file_io::OpenMode::Append, 0, "oldxy"},
        {"append, a link", "link", file_io::OpenMode::Append, ELOOP, "old"},
        {"new", "absent", file_io::OpenMode::CreateAppend, 0, "xy"},
        {"new, name taken", "present", file_io::OpenMode::CreateAppend, EEXIST, "old"},
        {"new, a dangling link", "dangling", file_io::OpenMode::CreateAppend, EEXIST, "-"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same files, since the one before may have written to "present"
        // or created "absent".
        fixture::WriteFile(Path("present"), "old");
        fs::remove(Path("absent"));
        fs::remove(Path("link"));
        fs::remove(Path("dangling"));
        fs::create_symlink("present", Path("link"));
        fs::create_symlink("absent", Path("dangling"));
        file_io::Handle handle = file_io::kNoHandle;
        EXPECT_EQ(file_io::OpenIn(dir, c.name, c.mode, handle), c.error);
        // The handle is set on success and left at kNoHandle on failure.
        EXPECT_EQ(handle == file_io::kNoHandle, c.error != 0);
        if (handle != file_io::kNoHandle) {
            EXPECT_EQ(file_io::WriteAll(handle, "xy", 2, file_io::WriteKind::Data), 0);
            EXPECT_EQ(file_io::Close(handle), 0);
        }
        // The bytes are looked for at the link's target, where a write that wrongly followed the
        // link would land.
        std::string name = c.name == "link" ? "present" : c.name == "dangling" ? "absent" : c.name;
        EXPECT_EQ(Bytes(name), c.after);
    }
    // A path opens through links, for reading.
    file_io::Handle handle = file_io::kNoHandle;
    EXPECT_EQ(file_io::Open(Path("link"), file_io::OpenMode::Read, handle), 0);
    file_io::LetGo(handle);
    EXPECT_EQ(file_io::Open(Path("absent"), file_io::OpenMode::Read, handle), ENOENT);
}

TEST_F(FileIoOpening, APipeWithoutReaderIsRefusedAtOnceAndOneWithAReaderIsWritten) {
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    file_io::Handle handle = file_io::kNoHandle;
    // An ordinary open for writing would wait here until a reader came, and the test would hang.
    EXPECT_EQ(file_io::OpenIn(dir, "pipe", file_io::OpenMode::Write, handle), ENXIO);
    // O_NONBLOCK lets the reading end open before there is a writer; without it this single thread
    // would wait for itself.
    int reader = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(file_io::OpenIn(dir, "pipe", file_io::OpenMode::Write, handle), 0);
    // Written as a pipe is, waiting when it is full: the open's no-wait is not kept.
    EXPECT_EQ(fcntl(handle, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(file_io::WriteAll(handle, "abc", 3, file_io::WriteKind::Data), 0);
    char got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 3);
    file_io::LetGo(handle);
    close(reader);
}

TEST_F(FileIoOpening, DirectoriesOpenFromTheWorkingDirectoryOrFromAnother) {
    fixture::MakeDirectories(Path("sub/deeper"));
    file_io::Handle sub = file_io::kNoHandle;
    ASSERT_EQ(file_io::OpenDirectory(dir, "sub", sub), 0);
    file_io::Handle deeper = file_io::kNoHandle;
    EXPECT_EQ(file_io::OpenDirectory(sub, "deeper", deeper), 0);
    file_io::LetGo(deeper);
    // A name that exists neither in sub nor anywhere else made here; the handle variable is free
    // for use again after LetGo.
    EXPECT_EQ(file_io::OpenDirectory(sub, "none", deeper), ENOENT);
    fixture::WriteFile(Path("file"), "");
    EXPECT_EQ(file_io::OpenDirectory(dir, "file", deeper), ENOTDIR);
    file_io::LetGo(sub);
}

class FileIoMaking : public OpenDirectoryTest {};

TEST_F(FileIoMaking, AnUnnamedFileHasNoNameUntilItIsLinked) {
    file_io::Handle file = file_io::kNoHandle;
    int made = file_io::CreateUnnamed(dir, 0640, file);
    // These three refusals count as a lack of support and skip the test; another error fails it at
    // the ASSERT below.
    if (made == EOPNOTSUPP || made == EISDIR || made == EINVAL) {
        GTEST_SKIP() << "the temporary directory's file system has no unnamed files";
    }
    ASSERT_EQ(made, 0);
    EXPECT_EQ(file_io::WriteAll(file, "new", 3, file_io::WriteKind::Data), 0);
    std::vector<std::string> names;
    ASSERT_EQ(file_io::ListIn(dir, names), 0);
    EXPECT_TRUE(names.empty());
    fixture::WriteFile(Path("taken"), "old");
    // Linking must not replace a file that has the name already, unlike RenameIn.
    EXPECT_EQ(file_io::LinkIn(file, dir, "taken"), EEXIST);
    EXPECT_EQ(Bytes("taken"), "old");
    ASSERT_EQ(file_io::LinkIn(file, dir, "made"), 0);
    std::string unique;
    ASSERT_EQ(file_io::LinkUniqueIn(file, dir, ".made.", unique), 0);
    // The 6 characters of ".made." and an ending of 6.
    EXPECT_EQ(unique.size(), 12u);
    EXPECT_EQ(unique.rfind(".made.", 0), 0u);
    file_io::LetGo(file);
    // Both names lead to the one file, so each shows the bytes written before it had a name.
    EXPECT_EQ(Bytes("made"), "new");
    EXPECT_EQ(Bytes(unique), "new");
    // The mode asked for passes through the umask: 0640 stays 0640 under 022 and becomes 0600
    // under 077.
    EXPECT_EQ(fs::status(Path("made")).permissions() & fs::perms::all, fs::perms(0640 & ~Umask()));
}

TEST_F(FileIoMaking, UniqueNamesRenamesAndRemoval) {
    std::string first, second;
    file_io::Handle a = file_io::kNoHandle, b = file_io::kNoHandle;
    ASSERT_EQ(file_io::CreateUniqueIn(dir, ".t.", 0600, a, first), 0);
    ASSERT_EQ(file_io::CreateUniqueIn(dir, ".t.", 0600, b, second), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(file_io::WriteAll(a, "A", 1, file_io::WriteKind::Data), 0);
    file_io::LetGo(a);
    file_io::LetGo(b);
    fixture::WriteFile(Path("target"), "old");
    EXPECT_EQ(file_io::RenameIn(dir, first, "target"), 0);
    EXPECT_EQ(Bytes("target"), "A");
    EXPECT_EQ(file_io::RemoveIn(dir, second), 0);
    std::vector<std::string> names;
    ASSERT_EQ(file_io::ListIn(dir, names), 0);
    // One name left shows that the rename took the first name away as well as replacing the
    // target.
    EXPECT_EQ(names, std::vector<std::string>{"target"});
    EXPECT_EQ(file_io::RemoveIn(dir, second), ENOENT);
}

TEST_F(FileIoMaking, ALockIsHeldUntilTheFileIsClosed) {
    fixture::WriteFile(Path("log"), "");
    // Two opens of one file in the same process. The second is still refused, so the lock belongs
    // to the open file and not to the process.
    file_io::Handle first = file_io::kNoHandle, second = file_io::kNoHandle;
    ASSERT_EQ(file_io::OpenIn(dir, "log", file_io::OpenMode::Append, first), 0);
    ASSERT_EQ(file_io::OpenIn(dir, "log", file_io::OpenMode::Read, second), 0);
    // A wait of 0 means one try with no waiting.
    EXPECT_EQ(file_io::Lock(first, 0), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(file_io::Lock(second, 50), EWOULDBLOCK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    std::thread release([&] {
        std::this_thread::sleep_for(30ms);
        // No unlock call is made: closing the file gives up the lock, about 30 ms into the wait of
        // up to 2000 ms below.
        file_io::LetGo(first);
    });
    EXPECT_EQ(file_io::Lock(second, 2000), 0);  // taken once the first holder lets go
    release.join();
    file_io::LetGo(second);
}

TEST(FileIoLookup, StatAndProbeTellWhatAFileIs) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "file", "12345");
    // Set outright, as the mode of a newly made file depends on the umask.
    ASSERT_EQ(chmod((dir / "file").c_str(), 0640), 0);
    fixture::MakeDirectories(dir / "sub");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("sub", dir / "link");

    file_io::Handle handle = file_io::kNoHandle;
    ASSERT_EQ(file_io::Open(dir / "file", file_io::OpenMode::Read, handle), 0);
    file_io::FileInfo info;
    ASSERT_EQ(file_io::Stat(handle, info), 0);
    file_io::LetGo(handle);
    struct stat real {};
    ASSERT_EQ(stat((dir / "file").c_str(), &real), 0);
    EXPECT_EQ(info.kind, file_io::FileKind::Regular);
    EXPECT_EQ(info.size, 5);
    EXPECT_EQ(info.permissions, 0640u);
    EXPECT_EQ(info.owner, real.st_uid);
    EXPECT_EQ(info.owner, file_io::RunningUser());
    EXPECT_EQ(info.group, real.st_gid);
    EXPECT_EQ(info.device, real.st_dev);
    EXPECT_EQ(info.inode, real.st_ino);

    struct KindCase {
        std::string name;
        bool followLinks;
        file_io::FileKind kind;
    };
    // "link" comes twice: followed it is the directory it leads to, not followed it is a link.
    const KindCase cases[] = {
        {"file", false, file_io::FileKind::Regular},
        {"sub", false, file_io::FileKind::Directory},
        {"pipe", true, file_io::FileKind::Pipe},
        {"link", true, file_io::FileKind::Directory},
        {"link", false, file_io::FileKind::Link},
        {"/dev/null", true, file_io::FileKind::CharacterDevice},
    };
    file_io::Handle directory = file_io::kNoHandle;
    ASSERT_EQ(file_io::OpenDirectory(file_io::kNoHandle, dir.path(), directory), 0);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name + (c.followLinks ? ", followed" : ""));
        std::string path = c.name[0] == '/' ? c.name : dir / c.name;
        ASSERT_EQ(file_io::ProbePath(path, c.followLinks, info), 0);
        EXPECT_EQ(info.kind, c.kind);
        // ProbeIn takes no choice about links and reports the link itself, so it is compared just
        // for the cases that do not follow.
        if (!c.followLinks) {
            ASSERT_EQ(file_io::ProbeIn(directory, c.name, info), 0);
            EXPECT_EQ(info.kind, c.kind);
        }
    }
    std::string target;
    EXPECT_EQ(file_io::ReadLinkIn(directory, "link", target), 0);
    // The text as the link stores it, not a path resolved from it.
    EXPECT_EQ(target, "sub");
    EXPECT_EQ(file_io::ProbePath(dir / "none", false, info), ENOENT);
    EXPECT_EQ(file_io::ProbeIn(directory, "none", info), ENOENT);
    file_io::LetGo(directory);
}

TEST(FileIoLookup, OnlyAFileThatMakesAReadWaitWouldBlock) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "empty", "");
    file_io::Handle handle = file_io::kNoHandle;
    ASSERT_EQ(file_io::Open(dir / "empty", file_io::OpenMode::Read, handle), 0);
    EXPECT_EQ(file_io::WouldBlock(handle), 0);  // at its end, but a read does not wait
    file_io::LetGo(handle);
    Pipe pipe;
    // The pipe is empty but its writer is open, so a read would wait; one byte in it is enough to
    // change the answer.
    EXPECT_EQ(file_io::WouldBlock(pipe.reader), EAGAIN);
    Put(pipe.writer, "x");
    EXPECT_EQ(file_io::WouldBlock(pipe.reader), 0);
}

TEST(FileIoLookup, ListDirectoryGivesEveryNameButTheDotEntries) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "b", "");
    fixture::WriteFile(dir / "A", "");
    fixture::MakeDirectories(dir / ".hidden");
    std::string names = "stale";
    ASSERT_EQ(listing::AllNames(dir.path(), names), 0);
    std::vector<std::string> listed;
    // Names lie one after another, each ended by a NUL. For "b", NUL, "A", NUL, at goes 0, 2, 4
    // and stops at the size. The last NUL is needed: without it find gives npos, and adding 1
    // wraps at back to 0.
    for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        listed.emplace_back(names.c_str() + at);
    }
    // A directory gives its names in no fixed order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{".hidden", "A", "b"}));
    EXPECT_TRUE(names.ends_with('\0'));
    EXPECT_EQ(listing::AllNames(dir / "none", names), ENOENT);
    // A failed listing must clear the names of the one before.
    EXPECT_TRUE(names.empty());
}

// A directory of many names comes a part at a time, none of them much longer than a part, and
// every name once.
TEST(FileIoLookup, AListingComesInParts) {
    fixture::TempDir dir;
    constexpr int kNames = 3000;
    const std::string padding(40, 'n');
    for (int i = 0; i < kNames; ++i) fixture::WriteFile(dir / (padding + std::to_string(i)), "");
    file_io::Handle handle = file_io::kNoHandle;
    ASSERT_EQ(file_io::OpenListing(dir.path(), handle), 0);
    std::set<std::string> listed;
    int parts = 0;
    // The starting text just gets the loop going; an empty part marks the end and is counted in
    // parts too.
    for (std::string part = "stale"; !part.empty(); ++parts) {
        ASSERT_EQ(file_io::ReadListing(handle, part), 0);
        // A part may pass 32 KiB by its last name. The longest takes 40 + 4 digits + 1 NUL = 45
        // bytes, within the 46 allowed.
        EXPECT_LE(part.size(), 32u * 1024 + padding.size() + 6);
        for (size_t at = 0; at < part.size(); at = part.find('\0', at) + 1) {
            // insert tells of a name already there, so a name given twice, even in different
            // parts, fails here.
            EXPECT_TRUE(listed.insert(part.c_str() + at).second);
        }
    }
    file_io::CloseListing(handle);
    EXPECT_EQ(listed.size(), static_cast<size_t>(kNames));
    // The names and their NULs come to 133,890 bytes, and at no more than 32,814 a part that takes
    // at least five parts, besides the empty one at the end.
    EXPECT_GT(parts, 4);
}

}  // namespace
