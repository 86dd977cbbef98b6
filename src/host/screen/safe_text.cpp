#include "host/screen/safe_text.h"

#include <cstdint>

namespace host {

namespace {

// The length of the well-formed UTF-8 sequence at the start of text and its code point, or 0 for
// none: no overlong forms, no surrogates, nothing beyond U+10FFFF.
size_t Utf8Sequence(std::string_view text, uint32_t& point) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(0);
    size_t length = 0;
    uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        point = (point << 6) | (byte(i) & 0x3Fu);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string SafeText(std::string_view text, bool utf8) {
    std::string safe;
    safe.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        auto c = static_cast<uint8_t>(text[at]);
        if (c < 0x80) {
            safe += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
            ++at;
            continue;
        }
        uint32_t point = 0;
        size_t length = Utf8Sequence(text.substr(at), point);
        if (length == 0) {  // one byte that is no character
            safe += '?';
            ++at;
            continue;
        }
        if (!utf8 || point <= 0x9F) {
            safe += '?';
        } else {
            safe.append(text.substr(at, length));
        }
        at += length;
    }
    return safe;
}

}  // namespace host
