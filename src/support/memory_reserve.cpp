#include "support/memory_reserve.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>

#include "host/os/run_codes.h"

namespace memory_reserve {

namespace {

// One block for the throw and the report of the run's exhaustion, one for a report that runs out
// in turn and for the line on standard error that says so. Under a limit too tight for a full
// block a smaller one still carries the throw. A full block is larger than the 1 MiB heap that the
// C library maps when its own heap cannot grow, so that the report's listing of the working
// directory finds room once a block is given back.
constexpr size_t kBlockSizes[] = {size_t{1280} * 1024, size_t{64} * 1024, size_t{8} * 1024};
constexpr int kBlocks = 2;
void* blocks[kBlocks] = {};

// False when none was left.
bool GiveBackABlock() {
    auto* block = std::find_if(std::begin(blocks), std::end(blocks),
                               [](const void* b) { return b != nullptr; });
    if (block == std::end(blocks)) return false;
    std::free(*block);
    *block = nullptr;
    return true;
}

void GiveBackABlockAndFail() {
    if (GiveBackABlock()) throw std::bad_alloc();
    // Nothing left to throw with, which would abort the process: the end is told without any
    // allocation (standard error is unbuffered), and the code is that of any other exhaustion.
    (void)std::fputs(
        "PostPeak: run-time error 203: Heap overflow error. Its report failed: no memory "
        "was left for it.\n",
        stderr);
    std::_Exit(kHeapOverflow);
}

}  // namespace

void GiveBackForTheReport() {
    (void)GiveBackABlock();
}

void SetAside() {
    // Taken, not touched: the reserve costs address space, hardly any resident memory.
    for (void*& block : blocks) {
        for (size_t size : kBlockSizes) {
            if (block == nullptr) block = std::malloc(size);
        }
    }
    std::set_new_handler(GiveBackABlockAndFail);
}

}  // namespace memory_reserve
