// What unit tests of the file rules do to the host beyond the standard library: a FIFO and a
// reader of it, the descriptors all taken, the running user; on Windows a directory and a file
// made through paths beyond MAX_PATH. Kept here, so that in src/ only src/host/os/ speaks to the
// host.
#pragma once

#include <string>
#include <vector>

namespace fixture {

#ifndef _WIN32
bool RunningAsRoot();
// Gives the file (a symbolic link itself) to the owner, in the owner's own group; root only.
bool GiveTo(const std::string& path, unsigned owner);
// A FIFO at path (mode 0600); false when it cannot be made.
bool MakeFifo(const std::string& path);
// The FIFO opened for reading without waiting for a writer: a descriptor, or -1.
int OpenFifoReader(const std::string& path);
// What a read of the descriptor gets at once (at most size bytes), and its close.
std::string ReadDescriptor(int fd, size_t size);
void CloseDescriptor(int fd);

// For the object's life the limit of open descriptors is 64 and every one of them is taken.
class DescriptorsTaken {
  public:
    DescriptorsTaken();
    ~DescriptorsTaken();
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;
    bool limited = false;  // whether the limit could be lowered

  private:
    std::vector<int> held_;
    unsigned long long oldLimit_ = 0;
};
#else
// A drive letter from Q to Y with no drive behind it on this host, or 0.
char FreeDriveLetter();
// Through the wide-character API with the long-path prefix, so that MAX_PATH does not apply.
bool MakeLongDirectory(const std::string& path);
bool WriteLongFile(const std::string& path, const std::string& bytes);

// The file open for reading while the object lives, as the BBS holds a bulletin it shows: others
// may read it and, when shareWrite, write it, but never delete or rename over it.
class HeldOpen {
  public:
    HeldOpen(const std::string& path, bool shareWrite);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool held() const;

  private:
    void* handle_;
};

// A file's attributes as Windows keeps them (FILE_ATTRIBUTE_*), 0xFFFFFFFF for none, and setting
// them.
constexpr unsigned long kHidden = 0x2, kSystem = 0x4, kArchive = 0x20;
unsigned long AttributesOf(const std::string& path);
bool SetAttributesOf(const std::string& path, unsigned long attributes);
#endif

}  // namespace fixture
