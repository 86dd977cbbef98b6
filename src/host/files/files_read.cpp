#include "host/files/files_read.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/files/case_fold.h"
#include "host/files/dos_path.h"
#include "host/files/failure_note.h"

namespace host {

namespace {

// A few dozen files at most: five nodes, a board file and up to 256 logs a node.
std::vector<std::pair<uint64_t, uint64_t>> filesRead;
// Up to 256 logs a node, five nodes, a board file and the bulletin.
std::vector<std::string> filesNamed;
std::string errorLog;

std::pair<uint64_t, uint64_t> IdentityOf(const file_io::FileInfo& info) {
    return {info.device, info.inode};
}

bool SameFile(const file_io::FileInfo& a, const file_io::FileInfo& b) {
    return IdentityOf(a) == IdentityOf(b);
}

// What is at a DOS path now, a link followed; false when nothing is.
bool FileAt(const std::string& dosPath, file_io::FileInfo& info) {
    std::string hostPath;
    return HostPathOf(dosPath, hostPath) == 0 && file_io::ProbePath(hostPath, true, info) == 0;
}

// Keeps the note of the failure being reported while lookups of their own may note others.
class KeptNote {
  public:
    KeptNote() : note_(LastFailure()) {}
    ~KeptNote() {
        if (note_.code == 0) {
            ClearFailureNote();
        } else {
            NoteFailure(note_.code, note_.operation, note_.dosPath, note_.hostPath, note_.reason);
        }
    }
    KeptNote(const KeptNote&) = delete;
    KeptNote& operator=(const KeptNote&) = delete;

  private:
    FailureNote note_;
};

bool IsErrorLogName(const std::string& name) {
    return SameIgnoringCase(name, errorLog);
}

}  // namespace

void NoteFileRead(const file_io::FileInfo& info) {
    if (!IsFileRead(info)) filesRead.push_back(IdentityOf(info));
}

bool IsFileRead(const file_io::FileInfo& info) {
    return std::find(filesRead.begin(), filesRead.end(), IdentityOf(info)) != filesRead.end();
}

void NoteFileNamed(const std::string& dosPath) {
    if (std::find(filesNamed.begin(), filesNamed.end(), dosPath) == filesNamed.end()) {
        filesNamed.push_back(dosPath);
    }
}

bool IsFileReadOrNamed(const file_io::FileInfo& info) {
    if (IsFileRead(info)) return true;
    KeptNote kept;
    return std::any_of(filesNamed.begin(), filesNamed.end(), [&](const std::string& path) {
        file_io::FileInfo named;
        return FileAt(path, named) && SameFile(named, info);
    });
}

void NameErrorLog(const std::string& dosPath) {
    errorLog = dosPath;
}

bool IsTheErrorLog(file_io::Handle directory, const std::string& name, bool exists,
                   const file_io::FileInfo& info) {
    if (errorLog.empty()) return false;
    KeptNote kept;
    file_io::FileInfo working, held, log;
    if (IsErrorLogName(name) && file_io::ProbePath(".", true, working) == 0 &&
        file_io::ProbeIn(directory, ".", held) == 0 && SameFile(working, held)) {
        return true;
    }
    return exists && FileAt(errorLog, log) && SameFile(log, info);
}

#ifdef POSTPEAK_TEST_HOOKS
void ForgetFilesRead() {
    filesRead.clear();
    filesNamed.clear();
}
#endif

}  // namespace host
