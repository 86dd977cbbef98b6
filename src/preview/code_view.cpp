/*
 * Turns a bulletin's bytes into readable text in a single pass, so that colour and column codes
 * show as characters instead of acting.
 */
#include "preview/code_view.h"

#include <cstdint>

#include "host/screen/screen_glyphs.h"

namespace code_view {

std::string CodeView(std::string_view bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<uint8_t>(bytes[i]);
        // A CR with no LF after it falls through and shows as ^M (13 + 64 = 77), a lone LF as ^J.
        if (byte == 13 && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else if (byte == 127) {
            text += "^?";
        } else if (byte < 32) {
            text += {'^', static_cast<char>(byte + 64)};
        } else {
            text += host::ScreenGlyph(byte);
        }
    }
    return text;
}

}  // namespace code_view
