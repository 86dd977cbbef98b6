#!/usr/bin/env bash
# Peak memory of a whole postpeak run on benchmark trees of different sizes and line lengths:
# it must not grow with the logs. Passes when all peaks lie within 1 MB of each other and
# under 8 MB.
#
#   bench/memory.sh [-b BUILD_DIR] [-s "SIZES_MB"] [-S SEED]
#
#   -b  build directory holding postpeak and postpeak_make_bbs (default: build)
#   -s  sizes of the ordinary trees (default: "10 500"); a tree of long lines of the smallest
#       size is measured too
#   -S  generator seed (default: 1)
set -euo pipefail

build=build
sizes="10 500"
seed=1
while getopts "b:s:S:" opt; do
    case $opt in
        b) build=$OPTARG ;;
        s) sizes=$OPTARG ;;
        S) seed=$OPTARG ;;
        *) sed -n '2,11p' "$0" >&2; exit 2 ;;
    esac
done
build=$(cd "$build" && pwd)
if [[ ! -x /usr/bin/time ]]; then
    echo "peak memory: not measured, /usr/bin/time is missing (apt-get install time)"
    exit 2
fi

make_tree() {  # size, then --long-lines or nothing; prints the tree's directory
    local size=$1 long=${2:-}
    local tree=/tmp/postpeak-bench-$size-$seed${long:+-long}
    local shape="size $size seed $seed${long:+ long-lines}"
    if [[ ! -f $tree/.made || $(cat "$tree/.made") != "$shape" ]]; then
        if [[ -e $tree && ! -f $tree/.made ]] && [[ -n $(ls -A "$tree") ]]; then
            echo "$tree exists and is no benchmark tree" >&2
            exit 2
        fi
        rm -rf "$tree"
        "$build/postpeak_make_bbs" "$tree" --size "$size" --seed "$seed" $long > /dev/null
        echo "$shape" > "$tree/.made"
    fi
    echo "$tree"
}

peak_kb() {  # the largest peak of three runs
    local tree=$1 best=0 kb
    for _ in 1 2 3; do
        kb=$(cd "$tree" && POSTPEAK_DRIVE_C=$tree /usr/bin/time -v "$build/postpeak" \
            "$tree/POSTPEAK.CFG" 2>&1 > /dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
        ((kb > best)) && best=$kb
    done
    echo "$best"
}

smallest=$(tr ' ' '\n' <<< "$sizes" | grep . | sort -n | head -1)
low=
high=0
for tree_case in $(for s in $sizes; do echo "$s:"; done) "$smallest:--long-lines"; do
    size=${tree_case%%:*}
    long=${tree_case#*:}
    tree=$(make_tree "$size" "$long")
    bytes=$(find "$tree/POD" -name 'SYSOP*.LOG' -printf '%s\n' | awk '{t += $1} END {print t}')
    kb=$(peak_kb "$tree")
    printf 'peak memory %6d KB  %s MB of logs%s (%s bytes)\n' "$kb" "$size" "${long:+, long lines}" "$bytes"
    [[ -z $low ]] || ((kb < low)) && low=$kb
    ((kb > high)) && high=$kb
done

spread=$((high - low))
status=0
echo "spread $spread KB (goal <= 1024), highest $high KB (goal < 8192)"
if ((spread > 1024 || high >= 8192)); then
    echo "PEAK MEMORY GOAL MISSED"
    status=1
else
    echo "peak memory goal met"
fi
exit $status
