// The banner on screen rows 1 to 7, and the usage screen.
#pragma once

namespace banner {

// Clears the screen, draws the framed banner and leaves the window at rows 9 to 25.
void ShowBanner();
// The banner and the usage text; stops the run with exit code 0.
[[noreturn]] void ShowUsage();

}  // namespace banner
