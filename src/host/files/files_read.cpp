#include "host/files/files_read.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace host {

namespace {

// A few dozen files at most: five nodes, a board file and up to 256 logs a node.
std::vector<std::pair<uint64_t, uint64_t>> filesRead;

std::pair<uint64_t, uint64_t> IdentityOf(const file_io::FileInfo& info) {
    return {info.device, info.inode};
}

}  // namespace

void NoteFileRead(const file_io::FileInfo& info) {
    if (!IsFileRead(info)) filesRead.push_back(IdentityOf(info));
}

bool IsFileRead(const file_io::FileInfo& info) {
    return std::find(filesRead.begin(), filesRead.end(), IdentityOf(info)) != filesRead.end();
}

#ifdef POSTPEAK_TEST_HOOKS
void ForgetFilesRead() {
    filesRead.clear();
}
#endif

}  // namespace host
