// The caller's screen as ANSI text for the sysop's terminal: every row drawn across all 80
// columns on the black background that callers see, whatever the terminal's own colours, and the
// characters in the locale's character set as the live screen writes them.
#pragma once

#include <string>
#include <vector>

#include "preview/caller_screen.h"

namespace terminal_view {

// The rows with their colours; each ends with the colours reset and a line feed.
std::string TerminalView(const std::vector<caller_screen::Row>& rows);

}  // namespace terminal_view
