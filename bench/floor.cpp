// The floor a whole run is measured against: the logs read as postpeak reads them today, with
// nothing done to the bytes, or with a memchr over every byte (the least a scan must do). The
// pattern is written out here, not taken from the program, so that the floor stays where it is
// when the program changes its own: the files in the order given, one open at a time, a first
// read of 4 KiB and 128 KiB reads after it, into a buffer at the start of a page.
//
//   postpeak_floor [--memchr] FILE...   reads the files; prints the bytes read (and the byte 26
//                                       found) so that nothing can be left out
//   postpeak_floor --list DIR           one bare listing of a directory: its names, nothing
//                                       looked up; prints how many
//   postpeak_floor --evict FILE...      drops the files' pages from the page cache, where
//                                       /proc/sys/vm/drop_caches cannot be written
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kFirstRead = 4096;
constexpr size_t kRead = 128 << 10;
alignas(4096) unsigned char Buffer[kRead];

[[noreturn]] void Fail(const char* what, const char* path) {
    std::fprintf(stderr, "postpeak_floor: %s %s: %s\n", what, path, std::strerror(errno));
    _exit(1);
}

// Every byte passes a memchr for byte 26, which a DOS text ends at: a search that goes on past
// each one it finds looks at them all.
size_t CountEndMarks(const unsigned char* p, size_t size) {
    size_t marks = 0;
    const unsigned char* end = p + size;
    while (const void* hit = std::memchr(p, 26, static_cast<size_t>(end - p))) {
        ++marks;
        p = static_cast<const unsigned char*>(hit) + 1;
    }
    return marks;
}

int Read(int count, char** paths, bool search) {
    unsigned long long bytes = 0;
    unsigned long long marks = 0;
    for (int i = 0; i < count; ++i) {
        int fd = open(paths[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) Fail("opening", paths[i]);
        size_t size = kFirstRead;
        for (;;) {
            ssize_t got = read(fd, Buffer, size);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) Fail("reading", paths[i]);
            if (got == 0) break;
            bytes += static_cast<unsigned long long>(got);
            if (search) marks += CountEndMarks(Buffer, static_cast<size_t>(got));
            size = kRead;
        }
        close(fd);
    }
    std::printf("%llu bytes", bytes);
    if (search) std::printf(", %llu bytes 26", marks);
    std::printf("\n");
    return 0;
}

int List(const char* path) {
    DIR* dir = opendir(path);
    if (dir == nullptr) Fail("listing", path);
    unsigned long names = 0;
    while (readdir(dir) != nullptr) ++names;
    closedir(dir);
    std::printf("%lu names\n", names);
    return 0;
}

int Evict(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        int fd = open(paths[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) Fail("opening", paths[i]);
        // Dirty pages are not dropped: they are written out first.
        if (fdatasync(fd) != 0) Fail("syncing", paths[i]);
        if (int error = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED)) {
            errno = error;
            Fail("evicting", paths[i]);
        }
        close(fd);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0 && argc == 3) return List(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "--evict") == 0) return Evict(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "--memchr") == 0) return Read(argc - 2, argv + 2, true);
    if (argc >= 2 && argv[1][0] != '-') return Read(argc - 1, argv + 1, false);
    std::fprintf(stderr,
                 "usage: postpeak_floor [--memchr] FILE... | --list DIR | --evict FILE...\n");
    return 2;
}
