// Text that the program writes to a terminal it does not draw (standard error), made safe to show:
// a host's names hold any bytes, and a terminal takes some of them for controls (an escape, the
// 8-bit CSI 0x9B) that could rewrite the sysop's screen or title, or worse.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The UTF-8 text with "?" for every character a terminal may take as a control: C0, DEL and U+0080
// to U+009F; and for every byte that is not part of well-formed UTF-8, such as a lone 0x9B or 0xFF.
// Outside a UTF-8 terminal (utf8 false) every character beyond ASCII is
// "?" too, since its bytes would be taken one by one, and 0x80 to 0x9F among them are controls.
std::string SafeText(std::string_view text, bool utf8);

}  // namespace host
