#!/bin/sh
# The shipped program has none of the test build's hooks: not the fault switch, nor what tests use
# to act as many runs in one process. Usage: shipped_hooks_test.sh PROGRAM
program=$1
if ! command -v nm >/dev/null 2>&1; then
    echo "skipped: needs nm (Debian binutils)"
    exit 77
fi
symbols=$(nm -C "$program") || exit 1
found=$(printf '%s\n' "$symbols" |
    grep -E 'host::(ForgetFilesRead|ForgetListings|FlushText|ReloadFaultPlan|InjectedFault)\(|post_count::CountPost\(' ||
    true)
if [ -n "$found" ]; then
    echo "$program has the test build's hooks:"
    printf '%s\n' "$found"
    exit 1
fi
echo "$program has no test hooks"
