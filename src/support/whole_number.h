// The program's one rule for whole numbers in texts (configuration values and colour codes):
// leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits, nothing
// after; the value must fit in 32 bits, signed.
#pragma once

#include <cstdint>
#include <string_view>

namespace whole_number {

bool ParseWholeNumber(std::string_view text, int32_t& value);

}  // namespace whole_number
