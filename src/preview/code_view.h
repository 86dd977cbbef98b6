// A bulletin with its display codes made visible: CR LF as a line end, every other control byte
// in its caret form (the colour code, byte 3, as ^C; the column code, byte 20, as ^T; byte 19 as
// ^S), and the other characters in the locale's character set.
#pragma once

#include <string>
#include <string_view>

namespace code_view {

std::string CodeView(std::string_view bulletin);

}  // namespace code_view
