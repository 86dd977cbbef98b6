/*
 * Keeps the first kMaxKept texts and counts the rest: 23 notes leave 20 kept and LeftOut at 3,
 * until Clear resets both.
 */
#include "support/warnings.h"

#include <utility>

namespace warnings {

namespace {

std::vector<std::string> kept;
size_t leftOut = 0;

}  // namespace

void Note(std::string text) {
    if (kept.size() < kMaxKept) {
        kept.push_back(std::move(text));
    } else {
        ++leftOut;
    }
}

const std::vector<std::string>& Noted() {
    return kept;
}

size_t LeftOut() {
    return leftOut;
}

void Clear() {
    kept.clear();
    leftOut = 0;
}

}  // namespace warnings
