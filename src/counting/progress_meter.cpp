/*
 * The meter is text: a run of full blocks, light shades up to 40 cells, then the percentage, with
 * PadText making both runs by padding an empty string.
 */
#include "counting/progress_meter.h"

#include "host/screen/cp437.h"
#include "support/colour_writer.h"

namespace progress_meter {

std::string ProgressBarText(int32_t total, int32_t done) {
    // Leaving here also keeps a zero total out of the division.
    if (total == 0 || done == 0) return std::string();
    if (done > total) done = total;
    double quotient = static_cast<double>(done) / static_cast<double>(total);
    // Tenths of a cell are truncated, then whole cells: 1 of 7 gives 57, so 5 cells.
    int32_t full = static_cast<int32_t>(quotient * 400) / 10;
    int32_t percent = static_cast<int32_t>(quotient * 100);
    if (full < 0) full = 0;  // a negative total or done count fills nothing
    if (full > 40) full = 40;
    return PadText("", host::kFullBlock, static_cast<int16_t>(full)) +
           PadText("", host::kLightShade, static_cast<int16_t>(40 - full)) + " (" +
           colour_writer::IntToText(percent) + "%)";
}

std::string PadText(std::string_view text, char fill, int16_t length) {
    // Clamped before the casts, where a negative length would become a huge size.
    if (length < 0) length = 0;
    if (length > 255) length = 255;
    std::string copy(text.substr(0, static_cast<size_t>(length)));
    copy.resize(static_cast<size_t>(length), fill);
    return copy;
}

}  // namespace progress_meter
