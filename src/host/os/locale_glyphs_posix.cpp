#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "host/os/locale_glyphs.h"

namespace host {

namespace {

// Whether iconv_open gave a converter: its failure value is defined as a cast of -1.
bool Opened(iconv_t converter) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return converter != reinterpret_cast<iconv_t>(-1);
}

bool IsUtf8(const std::string& name) {
    std::string squeezed;
    for (char c : name) {
        if (c != '-' && c != '_') squeezed += static_cast<char>(c | 0x20);
    }
    return squeezed == "utf8";
}

// True when the bytes are one printable character of one column in the current locale, which a
// terminal of that character set shows in one cell (a double-width or control result would push
// the rest of the row aside).
bool OneColumnGlyph(const std::string& bytes) {
    std::mbstate_t state{};
    wchar_t wide = 0;
    size_t used = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
    if (used != bytes.size()) return false;
    return std::iswprint(static_cast<wint_t>(wide)) != 0 && wcwidth(wide) == 1;
}

// The glyph converted from UTF-8 into the character set, or empty where the set lacks it.
std::string Converted(iconv_t converter, std::string_view utf8) {
    std::string in(utf8);
    char out[16];
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out;
    size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) ||
        inLeft != 0) {
        return {};
    }
    // Shift states (ISO-2022) end where they began.
    if (iconv(converter, nullptr, nullptr, &outPointer, &outLeft) == static_cast<size_t>(-1)) {
        return {};
    }
    std::string bytes(out, static_cast<size_t>(outPointer - out));
    return OneColumnGlyph(bytes) ? bytes : std::string();
}

void Convert(const std::string& characterSet, const std::array<std::string_view, 256>& utf8,
             std::array<std::string, 256>& converted) {
    iconv_t converter = iconv_open(characterSet.c_str(), "UTF-8");
    if (!Opened(converter)) return;
    for (size_t c = 0; c < utf8.size(); ++c) converted[c] = Converted(converter, utf8[c]);
    iconv_close(converter);
}

// The locale asked for, as setlocale reads the environment.
std::string RequestedLocale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "C";
}

// A locale that is not installed on this host (setlocale refuses it): its name still tells
// whether the terminal is UTF-8, as it is for nearly every such name today; other sets cannot be
// converted to without the locale, so ASCII.
std::string CharacterSetByName(const std::string& locale) {
    size_t dot = locale.find('.');
    if (dot == std::string::npos) return "ANSI_X3.4-1968";
    std::string set = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    return IsUtf8(set) ? "UTF-8" : "ANSI_X3.4-1968";
}

}  // namespace

bool LocaleGlyphs(const std::array<std::string_view, 256>& utf8, std::string& characterSet,
                  std::array<std::string, 256>& converted) {
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    std::string previous = before != nullptr ? before : "C";
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* name = nl_langinfo(CODESET);
        characterSet = name != nullptr && name[0] != '\0' ? name : "ANSI_X3.4-1968";
    } else {
        characterSet = CharacterSetByName(RequestedLocale());
    }
    bool utf8Set = IsUtf8(characterSet);
    // Converted within the locale, whose idea of a character's width is the terminal's.
    if (!utf8Set) Convert(characterSet, utf8, converted);
    (void)std::setlocale(LC_CTYPE, previous.c_str());
    return utf8Set;
}

}  // namespace host
