// The progress meter: 40 cells filled in proportion to done of total, and the percentage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace progress_meter {

// Empty when total or done is 0; done beyond total shows as total.
std::string ProgressBarText(int32_t total, int32_t done);
// The text cut or filled with fill to exactly length characters (0 to 255).
std::string PadText(std::string_view text, char fill, int16_t length);

}  // namespace progress_meter
