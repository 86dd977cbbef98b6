#include "run/banner.h"

#include <string>

#include "run/identity.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_end.h"

namespace banner {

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
    colour_writer::CentreLine(std::string("|12PostPeak v") + identity::ProgramVersion + " " +
                              identity::ProgramEdition);
    colour_writer::CentreLine("|04Message base statistics for P.O.D. sysops");
    colour_writer::CentreLine("|13Copyright (C) 1994 The PostPeak developers");
    colour_writer::CentreLine(std::string("|14Made for P.O.D. Version ") + identity::BbsVersion);
    colour_writer::CentreLine(std::string("|12Released: ") + identity::ReleaseDate);

    colour_writer::SetColour(9);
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
    colour_writer::SetColour(15);
    colour_writer::ColourWriteLn("Command Line Usage: ");
    colour_writer::SetColour(7);
    colour_writer::NewLine();
    colour_writer::ColourWriteLn("Please note that the parameter is caps insensitive.");
    colour_writer::NewLine();
    colour_writer::SetColour(9);
    colour_writer::ColourWrite("  \xFE ");
    colour_writer::SetColour(11);
    colour_writer::ColourWriteLn("To run the program: ");
    colour_writer::NewLine();
    colour_writer::SetColour(10);
    colour_writer::ColourWriteLn("       POSTPEAK <Configuration File>");
    colour_writer::NewLine();
    colour_writer::NewLine();
    run_end::StopRun(0);
}

}  // namespace banner
