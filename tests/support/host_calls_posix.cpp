/*
 * Thin wrappers turn POSIX results into plain values, while DescriptorsTaken uses up the process's
 * descriptors and restores its limit afterwards.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/host_calls.h"

namespace fixture {

bool RunningAsRoot() {
    return geteuid() == 0;
}

bool GiveTo(const std::string& path, unsigned owner) {
    return lchown(path.c_str(), owner, owner) == 0;
}

bool MakeFifo(const std::string& path) {
    return mkfifo(path.c_str(), 0600) == 0;
}

int OpenFifoReader(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK);
}

std::string ReadDescriptor(int fd, size_t size) {
    std::string bytes(size, '\0');
    ssize_t got = read(fd, bytes.data(), bytes.size());
    // No data yet, end of file and an error all come back as an empty string.
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

void CloseDescriptor(int fd) {
    close(fd);
}

DescriptorsTaken::DescriptorsTaken() {
    rlimit old{};
    if (getrlimit(RLIMIT_NOFILE, &old) != 0) return;
    oldLimit_ = old.rlim_cur;
    rlimit tight = old;
    tight.rlim_cur = 64;
    if (setrlimit(RLIMIT_NOFILE, &tight) != 0) return;
    limited = true;
    // Opening goes on until it fails, which leaves no descriptor free below the limit.
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
}

DescriptorsTaken::~DescriptorsTaken() {
    for (int fd : held_) close(fd);
    if (!limited) return;
    // Only the soft limit was lowered, so the unchanged hard limit permits raising it again.
    rlimit old{};
    getrlimit(RLIMIT_NOFILE, &old);
    old.rlim_cur = static_cast<rlim_t>(oldLimit_);
    setrlimit(RLIMIT_NOFILE, &old);
}

}  // namespace fixture
