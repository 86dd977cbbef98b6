// Memory set aside at the start of the run for its end when memory runs out: the C++ runtime
// needs memory to throw even std::bad_alloc, and the error report needs some for its entry. Where
// an allocation fails, a block of the reserve is given back and the allocation fails with
// std::bad_alloc, which main takes for a Heap overflow error (203). With no block left, the
// process ends at once with 203, saying so on standard error.
#pragma once

namespace memory_reserve {

// Takes the reserve and has every failed allocation give back a block of it before it fails. The
// C++ runtime's new-handler is the one way to be told of a failed allocation.
void SetAside();
// Gives back a block for the report of an exhaustion: the C library's own allocations (a
// directory listing's) ask no new-handler, so the report's would otherwise find no room.
void GiveBackForTheReport();

}  // namespace memory_reserve
