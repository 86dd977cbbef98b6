#include "host/os/unfinished_output.h"

#include <csignal>
#include <cstring>

namespace host {

namespace {

// A fixed buffer and a flag, since a signal handler may read them at any moment.
char unfinishedPath[4096];
volatile std::sig_atomic_t noted = 0;

}  // namespace

void NoteUnfinishedOutput(const std::string& hostPath) {
    noted = 0;
    std::string path = RemovablePath(hostPath);
    if (path.size() >= sizeof unfinishedPath) return;  // no such path: the open failed before
    std::memcpy(unfinishedPath, path.c_str(), path.size() + 1);
    noted = 1;
}

void ClearUnfinishedOutput() {
    noted = 0;
}

void RemoveUnfinishedOutputNow() {
    if (noted == 0) return;
    noted = 0;
    RemoveFileNow(unfinishedPath);
}

}  // namespace host
