#!/usr/bin/env bash
# Peak memory of a whole postpeak run on benchmark trees of different sizes and line lengths, and
# on a node directory of 300,000 entries: it must not grow with the logs nor with the directory.
# Passes when the ordinary trees' peaks lie within 1 MB of each other and every peak is at most
# 8 MB.
#
#   bench/memory.sh [-b BUILD_DIR] [-s "SIZES_MB"] [-t TREE_DIR] [-S SEED]
#
#   -b  build directory holding postpeak and postpeak_make_bbs (default: build)
#   -s  sizes of the ordinary trees (default: "10 500"); a tree of long lines of the smallest
#       size is measured too, and the smallest in lower case with the crowded node directory
#   -t  where the trees go (default: /tmp), as postpeak-bench-SIZE-SEED and so on: the names
#       bench/run.sh gives them, so that both reuse the same trees
#   -S  generator seed (default: 1)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=build
sizes="10 500"
trees=/tmp
seed=1
while getopts "b:s:t:S:" opt; do
    case $opt in
        b) build=$OPTARG ;;
        s) sizes=$OPTARG ;;
        t) trees=$OPTARG ;;
        S) seed=$OPTARG ;;
        *) sed -n '2,15p' "$0" >&2; exit 2 ;;
    esac
done
build=$(cd "$build" && pwd)
generator=$build/postpeak_make_bbs
if [[ ! -x /usr/bin/time ]]; then
    echo "peak memory: not measured, /usr/bin/time is missing (apt-get install time)"
    exit 2
fi
. "$here/trees.sh"
mkdir -p "$trees"
trees=$(cd "$trees" && pwd)
entries=300000

peak_kb() {  # tree, configuration file in it; the largest peak of three runs
    local tree=$1 best=0 kb
    for _ in 1 2 3; do
        kb=$(cd "$tree" && POSTPEAK_DRIVE_C=$tree /usr/bin/time -v "$build/postpeak" \
            "$tree/$2" 2>&1 > /dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
        ((kb > best)) && best=$kb
    done
    echo "$best"
}

logs_size() {  # tree
    find "$1" -iname 'SYSOP*.LOG' -printf '%s\n' | awk '{t += $1} END {printf "%.0f\n", t}'
}

smallest=$(tr ' ' '\n' <<< "$sizes" | grep . | sort -n | head -1)
low=
high=0
status=0
for tree_case in $(for s in $sizes; do echo "$s:"; done) "$smallest:--long-lines"; do
    size=${tree_case%%:*}
    long=${tree_case#*:}
    tree=$trees/postpeak-bench-$size-$seed${long:+-long}
    make_tree "$tree" "$size" "$long"
    kb=$(peak_kb "$tree" POSTPEAK.CFG)
    printf 'peak memory %6d KB  %s of logs%s\n' "$kb" "$(human_size "$(logs_size "$tree")")" \
        "${long:+, long lines}"
    [[ -z $low ]] || ((kb < low)) && low=$kb
    ((kb > high)) && high=$kb
done
spread=$((high - low))
echo "spread $spread KB (goal <= 1024)"
((spread <= 1024)) || status=1

# A node directory that holds far more than its logs, in lower case: its names are listed to
# find the logs in it.
small=$trees/postpeak-bench-$smallest-$seed
crowded=$small-lower-$entries
make_tree "$small" "$smallest"
make_lower_tree "$small" "$crowded" "$entries"
kb=$(peak_kb "$crowded" postpeak.cfg)
printf 'peak memory %6d KB  %s of logs, %d more entries in node 1, in lower case\n' "$kb" \
    "$(human_size "$(logs_size "$crowded")")" "$entries"
((kb > high)) && high=$kb

echo "highest $high KB (goal <= 8192)"
((high <= 8192)) || status=1
if ((status != 0)); then
    echo "PEAK MEMORY GOAL MISSED"
else
    echo "peak memory goal met"
fi
exit $status
