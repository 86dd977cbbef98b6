// The one case fold of the DOS names: a-z as A-Z, every other byte as it is (DOS itself folds no
// letter beyond ASCII on its own).
#pragma once

#include <string_view>

namespace host {

constexpr char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Names that differ only in the case of a-z.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

}  // namespace host
