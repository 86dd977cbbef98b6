/*
 * Splits a text at its bars, sends the plain runs to the console and turns the codes between them
 * into colour changes. The colours live in the console, so they stay in force for later texts.
 */
#include "support/colour_writer.h"

#include <algorithm>

#include "support/console.h"
#include "support/whole_number.h"

namespace colour_writer {

void ColourWrite(std::string_view text) {
    size_t p = 0;
    while (p < text.size()) {
        size_t bar = text.find('|', p);
        // Runs between codes go to the console in one piece; the effect is that of one character
        // at a time.
        if (bar != p) {
            size_t end = bar == std::string_view::npos ? text.size() : bar;
            console::WriteText(text.substr(p, end - p));
            p = end;
            continue;
        }
        int32_t value;
        // With the bar as last character, p + 1 equals the size, which substr accepts and answers
        // with an empty text.
        if (whole_number::ParseWholeNumber(text.substr(p + 1, 2), value)) {
            if (value >= 0 && value <= 15) {
                console::SetTextColour(value);
            } else if (value >= 16 && value <= 23) {
                console::SetBackground(value - 16);
            }
        }
        // The code is skipped whether it was obeyed or not; p may pass the end, which just ends
        // the loop.
        p += 3;
    }
}

void ColourWriteLn(std::string_view text) {
    ColourWrite(text);
    NewLine();
}

void CentreLine(std::string_view text) {
    int bars = static_cast<int>(std::count(text.begin(), text.end(), '|'));
    int visible = std::max(0, static_cast<int>(text.size()) - 3 * bars);
    // "|14ab|07cd" has 10 characters and two bars, so 4 are visible and the pad is 40 - 2 = 38.
    int pad = std::max(0, 40 - visible / 2);
    if (pad > 0) console::WriteText(std::string(static_cast<size_t>(pad), ' '));
    ColourWriteLn(text);
}

void SetColour(int colour) {
    console::SetTextColour(colour & 15);
}

void WriteAt(int column, int row, int colour, std::string_view text) {
    console::MoveCursor(column, row);
    console::SetTextColour(colour);
    console::WriteText(text);
}

void NewLine() {
    console::WriteText("\r\n");
}

std::string IntToText(int32_t value) {
    return std::to_string(value);
}

}  // namespace colour_writer
