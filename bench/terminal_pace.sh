#!/usr/bin/env bash
# A run on a terminal that reads slowly, as one on a serial line or a slow remote link does,
# against the same run on one that reads at once: the screen must not set the pace of the work.
# Runs postpeak on the sample BBS over all 256 days (or a synthetic tree) on pseudo-terminals whose reader takes at
# most the given bytes a second, and prints the median of the runs: the seconds until postpeak
# ended, until the terminal had read everything, and the bytes the terminal was sent.
#
#   bench/terminal_pace.sh [-b BUILD_DIR] [-n RUNS] [-r "RATES"] [-s SIZE_MB] [-g COLSxROWS]
#
#   -b  build directory holding postpeak and make_sample_bbs (default: build)
#   -n  runs at each rate; the median is printed (default: 5)
#   -r  reader rates in bytes a second, 0 for an unthrottled reader (default: "0 11520 960")
#   -s  a synthetic tree of this many MB from postpeak_make_bbs (a -DPOSTPEAK_BENCH=ON build)
#       instead of the sample BBS
#   -g  the terminal's size (default: 80x25)
#
# The goal: at 960 B/s postpeak ends at most the time a whole screen takes to draw there after
# it ends on the unthrottled terminal (a screen of 80x25 cells is about 4 KB with its colours).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=build
runs=5
rates="0 11520 960"
size=
geometry=80x25
while getopts "b:n:r:s:g:" opt; do
    case $opt in
        b) build=$OPTARG ;;
        n) runs=$OPTARG ;;
        r) rates=$OPTARG ;;
        s) size=$OPTARG ;;
        g) geometry=$OPTARG ;;
        *) sed -n '2,20p' "$0" >&2; exit 2 ;;
    esac
done
build=$(cd "$build" && pwd)
python=/usr/bin/python3
[[ -x $python ]] || python=python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -n $size ]]; then
    [[ -x $build/postpeak_make_bbs ]] ||
        { echo "missing $build/postpeak_make_bbs: configure with -DPOSTPEAK_BENCH=ON" >&2; exit 2; }
    "$build/postpeak_make_bbs" "$work/tree" --size "$size" >/dev/null
    drive=$work/tree
    config=$work/tree/POSTPEAK.CFG
    what="a synthetic tree of $size MB"
else
    [[ -x $build/make_sample_bbs ]] || { echo "missing $build/make_sample_bbs: build first" >&2; exit 2; }
    "$build/make_sample_bbs" "$here/../examples/sample-bbs.txt" "$work/tree" >/dev/null
    # Every day a log could have: the meter moves once a day, with a log or without.
    sed -i 's/^LASTLOG 7/LASTLOG 255/' "$work/tree/c/pod/postpeak.cfg"
    drive=$work/tree/c
    config='C:\POD\POSTPEAK.CFG'
    what="the sample BBS, days 0 to 255"
fi
[[ -x $build/postpeak ]] || { echo "missing $build/postpeak: build first" >&2; exit 2; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "postpeak on $what, on a $geometry terminal, $runs runs each (median):"
printf '%12s %12s %14s %12s\n' "reader B/s" "run ends s" "terminal s" "bytes sent"
cd "$work/tree"
for rate in $rates; do
    : >"$work/times"
    for _ in $(seq "$runs"); do
        TERM=xterm LC_ALL=C.UTF-8 POSTPEAK_DRIVE_C=$drive \
            "$python" "$here/throttled_pty.py" "$rate" "$geometry" "$build/postpeak" "$config" \
            >>"$work/times"
    done
    label=$rate
    [[ $rate == 0 ]] && label=unthrottled
    printf '%12s %12s %14s %12s\n' "$label" "$(cut -d' ' -f1 "$work/times" | median)" \
        "$(cut -d' ' -f2 "$work/times" | median)" "$(cut -d' ' -f3 "$work/times" | median)"
done
