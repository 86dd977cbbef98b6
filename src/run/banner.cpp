/*
 * Draws the framed banner at the top of the screen and, for the usage screen, prints the command
 * line help under it and ends the run. ShowUsage starts with ShowBanner and relies on the window
 * that it leaves below the frame.
 */
#include "run/banner.h"

#include <string>

#include "host/screen/cp437.h"
#include "run/identity.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_end.h"

namespace banner {

namespace {

constexpr int kFrameColour = 9;  // light blue
// The shades thicken towards the text, and the right edge mirrors the left. The frame's column
// sums count on four characters in each.
const std::string kLeftEdge = {host::kLightShade, host::kMediumShade, host::kDarkShade,
                               host::kFullBlock};
const std::string kRightEdge = {host::kFullBlock, host::kDarkShade, host::kMediumShade,
                                host::kLightShade};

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

    // The left edge takes columns 10 to 13 and the 55 blocks columns 14 to 68, so the right edge
    // starts at 69, where the loop draws it too. A change to either length moves that 69.
    const std::string top(55, host::kUpperHalfBlock);
    const std::string bottom(55, host::kLowerHalfBlock);
    colour_writer::WriteAt(10, 1, kFrameColour, kLeftEdge + top + kRightEdge);
    for (int row = 2; row <= 6; ++row) {
        colour_writer::WriteAt(10, row, kFrameColour, kLeftEdge);
        colour_writer::WriteAt(69, row, kFrameColour, kRightEdge);
    }
    colour_writer::WriteAt(10, 7, kFrameColour, kLeftEdge + bottom + kRightEdge);
    // Set last, once rows 1 to 7 are drawn, so that later output stays below the banner.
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
    colour_writer::ColourWrite(std::string("  ") + host::kSquare + " ");
    colour_writer::SetColour(11);
    colour_writer::ColourWriteLn("To run the program: ");
    colour_writer::NewLine();
    colour_writer::SetColour(10);
    colour_writer::ColourWriteLn("       POSTPEAK <Configuration File>");
    colour_writer::NewLine();
    colour_writer::NewLine();
    // ShowUsage is declared noreturn, so this call has to end it.
    run_end::StopRun(0);
}

}  // namespace banner
