#!/bin/sh
# wine-run.sh WINE PREFIX PROGRAM [ARGUMENTS...]: runs a Windows program of the cross build under
# wine, in the wine prefix PREFIX (made on first use), with wine's own debug output off unless
# WINEDEBUG says otherwise. Making the prefix takes a while; programs started at the same time
# (ctest -j) wait for the first to finish it rather than each making one.
set -eu
wine=$1
WINEPREFIX=$2
shift 2
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"

ready=$WINEPREFIX/.postpeak-ready
if [ ! -f "$ready" ]; then
    mkdir -p "$WINEPREFIX"
    # wineboot returns before the services it starts have settled: the prefix is taken for
    # made once its server, with nothing left to serve, has ended.
    make_prefix='[ -f "$2" ] || { "$1" wineboot --init >/dev/null 2>&1 &&
        { wineserver -w 2>/dev/null || true; } && : >"$2"; }'
    if command -v flock >/dev/null 2>&1; then
        flock "$WINEPREFIX/.postpeak-lock" sh -c "$make_prefix" sh "$wine" "$ready"
    else
        sh -c "$make_prefix" sh "$wine" "$ready"
    fi
fi
# Without address-space randomisation: under load, wine now and then fails to start a program
# ("failed to map the shared user data") when a random mapping lands where Windows keeps its
# own. The programs it starts inherit this.
if setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R "$wine" "$@"
fi
exec "$wine" "$@"
