// The file system calls and the fault switch, in the build that has it: the operation each call
// counts as, that it asks once however often it loops, and that a fault takes the call's place.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/os/fault_seam.h"
#include "host/os/file_io.h"
#include "support/fixture.h"
#include "support/listing.h"
#include "support/posix_only.h"
#include "support/test_helpers.h"

namespace {

namespace fs = std::filesystem;
namespace file_io = host::file_io;
using file_io::OpenMode;
using test_helpers::EnvSetting;
using Ops = std::vector<std::string>;

// A directory with the files "f" ("hello") and "t" ("12345"), and the switch's log beside them.
class FaultSwitchTest : public ::testing::Test {
  protected:
    FaultSwitchTest() {
        fixture::WriteFile(Path("f"), "hello");
        fixture::WriteFile(Path("t"), "12345");
    }
    // The handles are given back before the settings end, while the directory that holds their
    // files still exists. LetGo passes over kNoHandle, which is what Close leaves behind, so a
    // handle the test has closed is not closed a second time.
    ~FaultSwitchTest() override {
        for (file_io::Handle& handle : handles_) file_io::LetGo(handle);
        fault_.reset();
        log_.reset();
        host::ReloadFaultPlan();  // the environment as it was before
    }

    // From here on the given faults apply, every operation is counted from 1 and the log is empty.
    void Plan(const std::string& faults) {
        // Without this the lines of an earlier plan would stay in the log, and Logged would return
        // them as well.
        fs::remove(LogPath());
        fault_.reset();
        log_.reset();
        fault_.emplace("POSTPEAK_FAULT", faults);
        log_.emplace("POSTPEAK_FAULT_LOG", LogPath());
        // Last of all, since both settings must stand in the environment before the plan is taken
        // from it anew.
        host::ReloadFaultPlan();
    }

    // The operations the switch was asked about since Plan, in order.
    Ops Logged() const {
        Ops ops;
        // No log file means that no operation was asked about. That is an answer and no failure:
        // the calls that never ask are expected to give this empty list.
        if (!fixture::FileExists(LogPath())) return ops;
        // Each line begins with the operation, and the text from the first space on is dropped. A
        // line without a space is kept whole, as find then gives npos.
        std::istringstream lines(fixture::ReadFile(LogPath()));
        std::string line;
        while (std::getline(lines, line)) ops.push_back(line.substr(0, line.find(' ')));
        return ops;
    }

    std::string Path(const std::string& name) const { return dir_ / name; }
    std::string LogPath() const { return dir_ / "operations"; }

    // An open file, given back at the end of the test unless the test closes it.
    file_io::Handle& Opened(const std::string& name, OpenMode mode) {
        // The handle starts as kNoHandle and stays so when the open fails, so the destructor has
        // nothing to close for it. The failure is recorded with EXPECT, because ASSERT cannot be
        // used in a function that returns a value.
        file_io::Handle& handle = handles_.emplace_back(file_io::kNoHandle);
        EXPECT_EQ(file_io::Open(Path(name), mode, handle), 0) << name;
        return handle;
    }

    std::list<file_io::Handle> handles_;  // a list, so that references to them stay good

  private:
    // Declared before the two settings and so destroyed after them: the directory outlasts the
    // setting that names a log inside it.
    fixture::TempDir dir_;
    // Optional, so that Plan can end one setting and begin another within the same test.
    std::optional<EnvSetting> fault_;
    std::optional<EnvSetting> log_;
};

// A host's documented refusal, where it has no such thing, taken as its answer: Windows keeps no
// promise for a directory's names (Sync: EINVAL) and gives no file to another owner (SetOwner:
// EPERM), and its symbolic links are not made here (ReadLinkIn of a file: EINVAL).
int Answered(int error) {
#ifdef _WIN32
    // Just these two errors count as success. Another one, EACCES for example, is passed on and
    // fails the row.
    return error == EINVAL || error == EPERM ? 0 : error;
#else
    return error;
#endif
}

// The handles are opened before the first Plan, so their own opens are in no row's log. The rows
// run once, in order, and some need an earlier one: "new" is created, then renamed to "renamed",
// then removed by the last row.
TEST_F(FaultSwitchTest, EachCallAsksOnceAsTheOperationItStandsFor) {
    file_io::Handle& reading = Opened("f", OpenMode::Read);
    // Close and LetGo each use up a handle, so each has one of its own, and "reading" stays open
    // for the rows that read, seek and stat.
    file_io::Handle& closing = Opened("f", OpenMode::Read);
    file_io::Handle& lettingGo = Opened("f", OpenMode::Read);
    file_io::Handle& directory = handles_.emplace_back(file_io::kNoHandle);
    ASSERT_EQ(file_io::OpenDirectory(file_io::kNoHandle, Path("."), directory), 0);
    file_io::Handle& updating = handles_.emplace_back(file_io::kNoHandle);
    // Append, because on POSIX it opens for reading and writing, and "t", so that "f" keeps its
    // five bytes for the reads. Truncate leaves "123", and the two writes append to it, giving
    // "123ab" and then "123abcd".
    ASSERT_EQ(file_io::OpenIn(directory, "t", OpenMode::Append, updating), 0);
#ifdef _WIN32
    const std::string link = "f";
#else
    const std::string link = "link";
    fs::create_symlink("f", Path(link));
#endif
    // Larger than any read below, which take two bytes each: ReadSome gets "he", ReadFull goes on
    // with "ll", and ReadAt from offset 3 gets "lo", the last two of the five.
    char buffer[8];
    size_t got = 0;
    file_io::FileInfo info;
    std::vector<std::string> names;
    std::string listing;
    std::string name;
    // Kept outside the table because one row opens it and the next opens a file through it. It is
    // not in handles_, so the end of the test gives it back.
    file_io::Handle searched = file_io::kNoHandle;
    auto given = [](int error, file_io::Handle handle) {
        file_io::LetGo(handle);
        return error;
    };
    auto opening = [&](const std::string& file, OpenMode mode) {
        file_io::Handle handle = file_io::kNoHandle;
        return given(file_io::OpenIn(directory, file, mode, handle), handle);
    };
    // One row: the call, which returns 0 when it succeeds, and the operations the log must then
    // hold, in order.
    struct CallCase {
        const char* what;
        std::function<int()> call;
        Ops ops;
    };
    const CallCase cases[] = {
        {"open to read",
         [&] {
             file_io::Handle handle = file_io::kNoHandle;
             return given(file_io::Open(Path("f"), OpenMode::Read, handle), handle);
         },
         {"open"}},
        {"open a directory",
         [&] {
             file_io::Handle handle = file_io::kNoHandle;
             return given(file_io::OpenDirectory(directory, ".", handle), handle);
         },
         {"open"}},
        {"open to write", [&] { return opening("f", OpenMode::Write); }, {"open"}},
        {"open to append", [&] { return opening("f", OpenMode::Append); }, {"open"}},
        {"open a new file", [&] { return opening("new", OpenMode::CreateAppend); }, {"create"}},
        {"unnamed file",
         [&] {
             file_io::Handle handle = file_io::kNoHandle;
             int error = file_io::CreateUnnamed(directory, 0600, handle);
             // A file system without unnamed files still asks once.
             if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) error = 0;
             return given(error, handle);
         },
         {"create"}},
        {"unique file",
         [&] {
             file_io::Handle handle = file_io::kNoHandle;
             return given(file_io::CreateUniqueIn(directory, ".f.", 0600, handle, name), handle);
         },
         {"create"}},
        {"unique link",
         [&] {
             // The attempts at a free name, up to 100, go through native::LinkIn, which does not
             // ask the switch, so the log has one "rename" however many names were taken.
             std::string linked;
             return file_io::LinkUniqueIn(updating, directory, ".t.", linked);
         },
         {"rename"}},
        {"link", [&] { return file_io::LinkIn(updating, directory, "linked"); }, {"rename"}},
        {"rename", [&] { return file_io::RenameIn(directory, "new", "renamed"); }, {"rename"}},
        {"mode", [&] { return file_io::SetPermissions(updating, 0600); }, {"permissions"}},
        {"owner",
         [&] { return Answered(file_io::SetOwner(updating, file_io::RunningUser(), 0xFFFFFFFF)); },
         {"permissions"}},
        {"lock", [&] { return file_io::Lock(updating, 0); }, {"lock"}},
        {"stat", [&] { return file_io::Stat(reading, info); }, {"size"}},
        {"truncate", [&] { return file_io::Truncate(updating, 3); }, {"size"}},
        {"read some", [&] { return file_io::ReadSome(reading, buffer, 2, got); }, {"read"}},
        {"read full", [&] { return file_io::ReadFull(reading, buffer, 2, got); }, {"read"}},
        {"read at", [&] { return file_io::ReadAt(reading, buffer, 2, 3, got); }, {"read"}},
        {"seek", [&] { return file_io::Seek(reading, 1); }, {"seek"}},
        {"write",
         [&] { return file_io::WriteAll(updating, "ab", 2, file_io::WriteKind::Data); },
         {"write"}},
        {"write of a flush",
         [&] { return file_io::WriteAll(updating, "cd", 2, file_io::WriteKind::Flush); },
         {"flush"}},
        {"sync", [&] { return file_io::Sync(updating); }, {"flush"}},
        {"sync a directory", [&] { return Answered(file_io::Sync(directory)); }, {"flush"}},
        {"close", [&] { return file_io::Close(closing); }, {"close"}},
        {"list", [&] { return listing::AllNames(Path("."), listing); }, {"list"}},
        {"open a directory to search",
         [&] {
             // Opening overwrites the handle without closing what it held, so that has to be let
             // go first.
             file_io::LetGo(searched);
             return file_io::OpenSearchDirectory(Path("."), searched);
         },
         {"open"}},
        {"open to read in a directory",
         [&] {
             // On Linux "searched" is opened with O_PATH: it cannot be read itself, but it still
             // serves as the directory a name is looked up in.
             file_io::Handle handle = file_io::kNoHandle;
             return given(file_io::OpenForReadingIn(searched, "f", handle), handle);
         },
         {"open"}},
        // Lookups and clean-up: their failures are nobody's to report.
        {"never asking",
         [&] {
             std::string text;
             // Error numbers are not negative here, so the sum is 0 only when every call
             // succeeded. WouldBlock adds 0 because a regular file is always ready.
             int errors = file_io::ProbePath(Path("f"), false, info) +
                          file_io::ProbeIn(directory, "f", info) +
                          Answered(file_io::ReadLinkIn(directory, link, text)) +
                          file_io::ListIn(directory, names) + file_io::WouldBlock(reading) +
                          file_io::RemoveIn(directory, "renamed");
             // Its result is a user number and no error, so it stays out of the sum.
             file_io::RunningUser();
             file_io::LetGo(lettingGo);
             return errors;
         },
         {}},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh log for each row, so that a row is compared with its own operations alone.
        Plan("");
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(Logged(), c.ops);
    }
    file_io::LetGo(searched);
}

TEST_F(FaultSwitchTest, ALoopOverPiecesAsksOnce) {
    POSTPEAK_SKIP_ON_WINDOWS("a pipe's descriptors as file handles");
#ifndef _WIN32
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    file_io::Handle reader = ends[0];
    file_io::Handle writer = ends[1];
    Plan("");
    // The thread writes with the host's own call, which does not pass the switch, so the log shows
    // the reader's side only.
    std::thread pieces([writer] {
        for (const char* piece : {"ab", "cd", "e"}) {
            EXPECT_EQ(write(writer, piece, std::strlen(piece)),
                      static_cast<ssize_t>(std::strlen(piece)));
            // The pause lets the reader empty the pipe between pieces, so that ReadFull usually
            // goes round three times, for 2, 2 and 1 bytes. If the reader is late it needs fewer
            // rounds, and the result is the same.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Exactly the five bytes that are written. The write end stays open during the read, so a
    // larger buffer would make ReadFull wait for an end of file that does not come.
    char buffer[5];
    size_t got = 0;
    EXPECT_EQ(file_io::ReadFull(reader, buffer, sizeof buffer, got), 0);
    // Joined before the write end is let go, as the thread still uses that descriptor.
    pieces.join();
    EXPECT_EQ(std::string(buffer, got), "abcde");
    EXPECT_EQ(Logged(), Ops{"read"});
    file_io::LetGo(reader);
    file_io::LetGo(writer);
#endif
}

// A fault reads as operation, count and error: "create:1:EACCES" fails the first create after
// Plan. Both handles are opened before any plan, so they are neither counted nor failed.
TEST_F(FaultSwitchTest, AFaultComesBackInPlaceOfTheCall) {
    file_io::Handle& directory = handles_.emplace_back(file_io::kNoHandle);
    ASSERT_EQ(file_io::OpenDirectory(file_io::kNoHandle, Path("."), directory), 0);
    file_io::Handle& updating = handles_.emplace_back(file_io::kNoHandle);
    ASSERT_EQ(file_io::OpenIn(directory, "t", OpenMode::Append, updating), 0);
    std::string names;
    // Besides the error, each row can check that the call's effect is absent, which shows that the
    // fault came before the host's call and not after it.
    struct FaultCase {
        const char* faults;
        std::function<int()> call;
        int error;
        std::function<bool()> untouched;
    };
    const FaultCase cases[] = {
        {"create:1:EACCES",
         [&] {
             file_io::Handle handle = file_io::kNoHandle;
             int error = file_io::OpenIn(directory, "new", OpenMode::CreateAppend, handle);
             // The switch is asked before the file is opened, so the handle is never assigned.
             EXPECT_EQ(handle, file_io::kNoHandle);
             return error;
         },
         EACCES, [&] { return !fixture::FileExists(Path("new")); }},
        {"write:1:ENOSPC",
         [&] { return file_io::WriteAll(updating, "xyz", 3, file_io::WriteKind::Data); }, ENOSPC,
         [&] { return fixture::ReadFile(Path("t")) == "12345"; }},
        {"size:1:EIO", [&] { return file_io::Truncate(updating, 0); }, EIO,
         [&] { return fixture::ReadFile(Path("t")) == "12345"; }},
        {"rename:1:EXDEV", [&] { return file_io::RenameIn(directory, "f", "g"); }, EXDEV,
         [&] { return fixture::FileExists(Path("f")) && !fixture::FileExists(Path("g")); }},
        {"list:1:EMFILE", [&] { return listing::AllNames(Path("."), names); }, EMFILE,
         [&] { return names.empty(); }},
        {"permissions:1:EPERM", [&] { return file_io::SetPermissions(updating, 0); }, EPERM,
         [&] { return fs::status(Path("t")).permissions() != fs::perms::none; }},
        // A signal that the process lives through: the call fails as one it interrupted.
        {"lock:1:SIGURG", [&] { return file_io::Lock(updating, 0); }, EINTR, [] { return true; }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.faults);
        Plan(c.faults);
        EXPECT_EQ(c.call(), c.error);
        EXPECT_TRUE(c.untouched());
    }
}

TEST_F(FaultSwitchTest, AFailedCloseStillGivesTheFileBack) {
    file_io::Handle& handle = Opened("f", OpenMode::Read);
    // Close sets the handle to kNoHandle, so the number is kept here to ask about it afterwards.
    int descriptor = handle;
    Plan("close:1:EIO");
    EXPECT_EQ(file_io::Close(handle), EIO);
    EXPECT_EQ(handle, file_io::kNoHandle);
    file_io::FileInfo info;
    // The plan names only "close", so Stat, which asks under "size", gets through to the host.
    EXPECT_EQ(file_io::Stat(descriptor, info), EBADF);  // closed, as the host closes on a failure
}

}  // namespace
