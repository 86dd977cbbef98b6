// The exit hook: the one procedure that runs at every end of the run. It is given the RunError
// that ended the run (none for the other ends) and the exit code so far, and gives the exit code.
#pragma once

#include "support/run_error.h"

using ExitHook = int (*)(const RunError* error, int exitCode);

namespace exit_hook {

extern ExitHook installed;

// Runs the installed hooks, each taken out before it runs, until none is installed.
int RunExitHooks(const RunError* error, int exitCode);

}  // namespace exit_hook
