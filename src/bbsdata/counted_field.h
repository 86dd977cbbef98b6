// A counted text field of a BBS record: a length byte, then the characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace counted_field {

// The text at offset, its length byte clamped to the field's capacity, so that a damaged length
// never reads the next field as text.
inline std::string CountedFieldAt(const uint8_t* record, size_t offset, size_t capacity) {
    size_t length = record[offset];
    if (length > capacity) length = capacity;
    return std::string(reinterpret_cast<const char*>(record + offset + 1), length);
}

}  // namespace counted_field
