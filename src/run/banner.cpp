#include "run/banner.h"

#include <string>

#include "run/identity.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_end.h"

namespace {

std::string Repeat(uint8_t character, size_t count) {
    return std::string(count, static_cast<char>(character));
}

const std::string kLeftEdge = "\xB0\xB1\xB2\xDB";   // light to full shade
const std::string kRightEdge = "\xDB\xB2\xB1\xB0";  // full to light shade

void WriteAt(int column, int row, const std::string& text) {
    console::MoveCursor(column, row);
    console::WriteText(text);
}

}  // namespace

void ShowBanner() {
    console::ClearWindow();
    console::MoveCursor(1, 2);
    CentreLine(std::string("|12PostPeak v") + ProgramVersion + " " + ProgramEdition);
    CentreLine("|04Message base statistics for P.O.D. sysops");
    CentreLine("|13Copyright (C) 1994 The PostPeak developers");
    CentreLine(std::string("|14Made for P.O.D. Version ") + BbsVersion);
    CentreLine(std::string("|12Released: ") + ReleaseDate);

    SetColour(9);
    WriteAt(10, 1, kLeftEdge + Repeat(223, 55) + kRightEdge);
    for (int row = 2; row <= 6; ++row) {
        WriteAt(10, row, kLeftEdge);
        WriteAt(69, row, kRightEdge);
    }
    WriteAt(10, 7, kLeftEdge + Repeat(220, 55) + kRightEdge);
    console::SetWindow(1, 9, 80, 25);
}

void ShowUsage() {
    ShowBanner();
    SetColour(15);
    ColourWriteLn("Command Line Usage: ");
    SetColour(7);
    NewLine();
    ColourWriteLn("Please note that the parameter is caps insensitive.");
    NewLine();
    SetColour(9);
    ColourWrite("  \xFE ");
    SetColour(11);
    ColourWriteLn("To run the program: ");
    NewLine();
    SetColour(10);
    ColourWriteLn("       POSTPEAK <Configuration File>");
    NewLine();
    NewLine();
    StopRun(0);
}
