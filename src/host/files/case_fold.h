// The one case fold of the DOS names: a-z as A-Z, every other byte as it is (DOS itself folds no
// letter beyond ASCII on its own).
#pragma once

namespace host {

constexpr char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace host
