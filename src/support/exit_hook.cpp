/*
 * Empties the slot before calling each hook, so the loop goes on only if refilled.
 */
#include "support/exit_hook.h"

namespace exit_hook {

ExitHook installed = nullptr;

int RunExitHooks(const RunError* error, int exitCode) {
    while (ExitHook hook = installed) {
        installed = nullptr;
        exitCode = hook(error, exitCode);
    }
    return exitCode;
}

}  // namespace exit_hook
