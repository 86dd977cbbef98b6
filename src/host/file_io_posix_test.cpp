/*
 * Runs the host::file_io calls against real pipes, files, directories, FIFOs and symbolic links,
 * and checks the errno value returned, the bytes moved and the state left behind. The pipe tests
 * put a helper thread at the far end, so that the call under test has to wait, come up short or be
 * interrupted. Handles go straight to read and write, so here a handle is a file descriptor. The
 * signal count is shared and not reset, so the tests compare it with a value taken beforehand.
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
#include <string>
#include <thread>
#include <vector>

#include "host/file_io.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;
namespace file_io = host::file_io;
using namespace std::chrono_literals;

// Atomic because the handler may run between any two instructions of the thread that reads it.
std::atomic<int> signalsTaken{0};

void TakeSignal(int) {
    ++signalsTaken;
}

// SIGUSR1 handled without SA_RESTART for the life of the object, so that it interrupts a call
// that waits, as a Ctrl-C does in the program.
class Interrupting {
  public:
    // Must be constructed in the thread whose call is to be interrupted, not in the helper thread
    // that sends the signal.
    Interrupting() : target_(pthread_self()) {
        struct sigaction action {};
        action.sa_handler = TakeSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &old_);
    }
    // Threads that call Interrupt must be joined before this runs: once the old action is back, a
    // late SIGUSR1 would by default end the process.
    ~Interrupting() { sigaction(SIGUSR1, &old_, nullptr); }
    Interrupting(const Interrupting&) = delete;
    Interrupting& operator=(const Interrupting&) = delete;

    // Sends the signal to the thread that made this object.
    void Interrupt() const { pthread_kill(target_, SIGUSR1); }

  private:
    pthread_t target_;
    struct sigaction old_ {};
};

class Pipe {
  public:
    Pipe() {
        int ends[2];
        if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
        reader = ends[0];
        writer = ends[1];
    }
    // A test may already have let go of the writer, so LetGo has to accept a member it was given
    // before.
    ~Pipe() {
        file_io::LetGo(reader);
        file_io::LetGo(writer);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    file_io::Handle reader = file_io::kNoHandle;
    file_io::Handle writer = file_io::kNoHandle;
};

// A failed ASSERT here returns from Put alone, and the calling thread carries on. The single write
// is expected to take all the bytes, which holds for the few that the tests send into an empty or
// nearly empty pipe.
void Put(file_io::Handle handle, const std::string& bytes) {
    ASSERT_EQ(write(handle, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(FileIoReading, ReadFullGathersWhatComesInPiecesUpToTheEnd) {
    Pipe pipe;
    std::thread writer([&] {
        Put(pipe.writer, "abc");
        std::this_thread::sleep_for(20ms);
        Put(pipe.writer, "de");
        std::this_thread::sleep_for(20ms);
        Put(pipe.writer, "fg");
        // Ends the second ReadFull: with "fg" read it still has room for three bytes, and would
        // wait for them as long as a writer is open.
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

TEST(FileIoReading, AReadThatASignalInterruptsIsMadeAgain) {
    Interrupting interrupting;
    Pipe pipe;
    std::thread other([&] {
        std::this_thread::sleep_for(50ms);  // the read below is waiting by then
        interrupting.Interrupt();
        // Leaves time for the interrupted read to start waiting again before its byte arrives.
        std::this_thread::sleep_for(50ms);
        Put(pipe.writer, "x");
    });
    int before = signalsTaken;
    char buffer[16] = {};
    size_t got = 0;
    EXPECT_EQ(file_io::ReadSome(pipe.reader, buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(buffer, got), "x");
    other.join();
    // Shows that the signal really came, as the read would also return "x" without one.
    EXPECT_EQ(signalsTaken - before, 1);
}

// Signals while the writer waits on a full pipe cut its writes short or interrupt them; every
// byte must still arrive, once and in order.
TEST(FileIoWriting, WriteAllGoesOnAfterShortAndInterruptedWrites) {
    Interrupting interrupting;
    Pipe pipe;
    // 1 MiB is far more than a pipe holds by default, so WriteAll has to wait for the reader many
    // times.
    std::string data(1 << 20, '\0');
    // i * 7 alone repeats every 256 bytes, which would hide a lost or doubled block. The i / 251
    // term shifts the pattern: byte 0 is 0, but byte 4096 is 16.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
    std::string received;
    std::thread reader([&] {
        char chunk[4096];
        for (int reads = 1;; ++reads) {
            ssize_t n = read(pipe.reader, chunk, sizeof chunk);
            if (n <= 0) break;
            received.append(chunk, static_cast<size_t>(n));
            // With full chunks, 1 MiB takes 256 reads, which gives 16 rounds of two signals.
            if (reads % 16 == 0) {
                // The first cuts the write that is waiting short; the second comes while the
                // next write waits with nothing written yet, and interrupts it.
                interrupting.Interrupt();
                std::this_thread::sleep_for(1ms);
                interrupting.Interrupt();
                std::this_thread::sleep_for(1ms);
            }
        }
    });
    int before = signalsTaken;
    EXPECT_EQ(file_io::WriteAll(pipe.writer, data.data(), data.size(), file_io::WriteKind::Data),
              0);
    // The reader's loop ends when read returns 0, which needs the writer closed, so joining first
    // would hang.
    file_io::LetGo(pipe.writer);
    reader.join();
    // No exact count, since reads may be short and a signal sent while the same one is pending
    // merges with it.
    EXPECT_GT(signalsTaken - before, 0);
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data);
}

TEST(FileIoOpening, EachModeOpensWhatItShould) {
    fixture::TempDir dir;
    const std::string present = dir / "present";
    const std::string absent = dir / "absent";
    struct ModeCase {
        const char* what;
        std::string path;
        file_io::OpenMode mode;
        int error;
        std::string after;  // the file's bytes afterwards; "-" for no file
    };
    const ModeCase cases[] = {
        {"read", present, file_io::OpenMode::Read, 0, "old"},
        {"read, absent", absent, file_io::OpenMode::Read, ENOENT, "-"},
        {"update", present, file_io::OpenMode::Update, 0, "old"},
        {"update, absent", absent, file_io::OpenMode::Update, ENOENT, "-"},
        {"new", absent, file_io::OpenMode::CreateNew, 0, ""},
        {"new, name taken", present, file_io::OpenMode::CreateNew, EEXIST, "old"},
        {"truncate", present, file_io::OpenMode::Truncate, 0, ""},
        {"truncate, absent", absent, file_io::OpenMode::Truncate, ENOENT, "-"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases empty one file and create the other, so both are put back before each
        // case.
        fixture::WriteFile(present, "old");
        fs::remove(absent);
        file_io::Handle handle = file_io::kNoHandle;
        EXPECT_EQ(file_io::Open(c.path, c.mode, handle), c.error);
        // The handle is set exactly when the call succeeds; a failure must leave kNoHandle in
        // place.
        EXPECT_EQ(handle == file_io::kNoHandle, c.error != 0);
        if (handle != file_io::kNoHandle) {
            EXPECT_EQ(file_io::Close(handle), 0);
        }
        EXPECT_EQ(fixture::FileExists(c.path) ? fixture::ReadFile(c.path) : "-", c.after);
    }
}

TEST(FileIoLookup, StatAndProbeTellTheKindSizeAndPermissions) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "file", "12345");
    // Set explicitly because the mode a new file gets depends on the umask.
    ASSERT_EQ(chmod((dir / "file").c_str(), 0640), 0);
    fixture::MakeDirectories(dir / "sub");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The target is relative to the link's own directory, so it leads to "sub" beside it.
    fs::create_symlink("sub", dir / "link");

    file_io::FileInfo info;
    ASSERT_EQ(file_io::StatPath(dir / "file", info), 0);
    EXPECT_EQ(info.kind, file_io::FileKind::Regular);
    EXPECT_EQ(info.size, 5);
    EXPECT_EQ(info.permissions, 0640u);

    struct KindCase {
        std::string name;
        bool followLinks;
        file_io::FileKind kind;
    };
    const KindCase cases[] = {
        {"file", false, file_io::FileKind::Regular}, {"sub", false, file_io::FileKind::Directory},
        {"pipe", true, file_io::FileKind::Other},    {"link", true, file_io::FileKind::Directory},
        {"link", false, file_io::FileKind::Other},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name + (c.followLinks ? ", followed" : ""));
        ASSERT_EQ(file_io::ProbePath(dir / c.name, c.followLinks, info), 0);
        EXPECT_EQ(info.kind, c.kind);
        // StatPath follows links, so it can be compared only with the cases that do: for "link"
        // unfollowed, the probe gives Other where StatPath gives Directory.
        if (c.followLinks) {
            ASSERT_EQ(file_io::StatPath(dir / c.name, info), 0);
            EXPECT_EQ(info.kind, c.kind);
        }
    }
    EXPECT_EQ(file_io::ProbePath(dir / "none", false, info), ENOENT);
    EXPECT_EQ(file_io::StatPath(dir / "none", info), ENOENT);
}

TEST(FileIoLookup, ListDirectoryGivesEveryNameButTheDotEntries) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "b", "");
    fixture::WriteFile(dir / "A", "");
    fixture::MakeDirectories(dir / ".hidden");
    // Old contents must be replaced, not added to.
    std::string names = "stale";
    ASSERT_EQ(file_io::ListDirectory(dir.path(), names), 0);
    std::vector<std::string> listed;
    // Names lie end to end, each closed by a NUL. With ".hidden", "A", "b" in that order they
    // start at 0, 8 and 10, and the next start, 12, equals the size and ends the loop.
    for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        listed.emplace_back(names.c_str() + at);
    }
    // Directory order is unspecified. Sorting by byte value puts "." before capitals and capitals
    // before small letters.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{".hidden", "A", "b"}));
    EXPECT_TRUE(names.ends_with('\0'));
    EXPECT_EQ(file_io::ListDirectory(dir / "none", names), ENOENT);
    // The names from the successful listing above must not survive a failed one.
    EXPECT_TRUE(names.empty());
}

}  // namespace
