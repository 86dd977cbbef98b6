#include "preview/page_view.h"

#include "host/screen/cp437.h"

namespace page_view {

namespace {

std::string Hex(const Rgb& colour) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (uint8_t part : {colour.red, colour.green, colour.blue}) {
        text += kDigits[part >> 4];
        text += kDigits[part & 15];
    }
    return text;
}

// A class for each colour, and for each colour in reverse video (a code the BBS acts on).
std::string Styles() {
    std::string css =
        "body{margin:0;padding:" + std::to_string(kMarginPixels) + "px;background:#333}\n" +
        "pre{display:inline-block;margin:0;padding:0;width:80ch;background:#000;color:" +
        Hex(kPalette[caller_screen::kLightGrey]) + ";font-family:\"DejaVu Sans Mono\"," +
        "\"Liberation Mono\",\"Courier New\",monospace;font-size:" + std::to_string(kFontPixels) +
        "px;line-height:" + std::to_string(kRowPixels) + "px;font-kerning:none;" +
        "font-variant-ligatures:none;white-space:pre;overflow:hidden}\n";
    for (size_t c = 0; c < kPalette.size(); ++c) {
        std::string number = std::to_string(c);
        css += ".f" + number + "{color:" + Hex(kPalette[c]) + "}";
        css += ".r" + number + "{color:#000;background:" + Hex(kPalette[c]) + "}\n";
    }
    return css;
}

std::string ClassOf(const caller_screen::Cell& cell) {
    return (cell.marked ? "r" : "f") + std::to_string(cell.colour);
}

bool Blank(const caller_screen::Cell& cell) {
    return !cell.marked && (cell.character == ' ' || cell.character == 0);
}

std::string RowText(const caller_screen::Row& row) {
    size_t end = row.size();
    while (end > 0 && Blank(row[end - 1])) --end;  // the black of the page shows past the text
    std::string text;
    std::string open;
    for (size_t i = 0; i < end; ++i) {
        // A blank looks the same in any colour, so it joins the span before it.
        std::string wanted = Blank(row[i]) && !open.empty() ? open : ClassOf(row[i]);
        if (wanted != open) {
            if (!open.empty()) text += "</span>";
            text += "<span class=\"" + wanted + "\">";
            open = wanted;
        }
        text += Escaped(host::Cp437Glyph(row[i].character));
    }
    if (!open.empty()) text += "</span>";
    return text;
}

}  // namespace

std::string Escaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string PageView(const std::vector<caller_screen::Row>& rows, std::string_view title) {
    // The policy forbids scripts and every fetch even to a page edited by hand afterwards; only
    // the inline style applies.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n<title>" +
        Escaped(title) + "</title>\n<style>\n" + Styles() + "</style>\n</head>\n<body><pre>";
    for (const caller_screen::Row& row : rows) page += RowText(row) + "\n";
    return page + "</pre></body>\n</html>\n";
}

}  // namespace page_view
