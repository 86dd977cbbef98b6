#!/usr/bin/env bash
# Times a whole postpeak run against the plain tools on the same synthetic BBS tree, warm cache:
# dd with a 4 KiB buffer (the floor for reading the logs), grep's bare count of the post lines,
# and the grep|sed|sort|uniq -c pipeline a sysop would count with. Prints medians, ratios,
# postpeak's peak memory, and checks the bulletin against the hash kept for the tree.
#
#   bench/run.sh [-b BUILD_DIR] [-s SIZE_MB] [-n RUNS] [-t TREE_DIR] [-S SEED]
#                [-r REFERENCE_POSTPEAK] [-l]
#
#   -b  build directory holding postpeak and postpeak_make_bbs (default: build)
#   -s  size of the logs in MB (default: 500)
#   -n  runs of each command; the median is printed (default: 7)
#   -t  where the tree goes (default: /tmp/postpeak-bench-SIZE-SEED[-long])
#   -S  generator seed (default: 1)
#   -r  another postpeak binary whose bulletin must be the same (e.g. a build of an older commit)
#   -l  logs with long lines
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=build
size=500
runs=7
tree=
seed=1
reference=
long=
while getopts "b:s:n:t:S:r:l" opt; do
    case $opt in
        b) build=$OPTARG ;;
        s) size=$OPTARG ;;
        n) runs=$OPTARG ;;
        t) tree=$OPTARG ;;
        S) seed=$OPTARG ;;
        r) reference=$OPTARG ;;
        l) long=--long-lines ;;
        *) sed -n '2,16p' "$0" >&2; exit 2 ;;
    esac
done
build=$(cd "$build" && pwd)
if [[ -n $reference ]]; then
    reference=$(cd "$(dirname "$reference")" && pwd)/$(basename "$reference")
fi
postpeak=$build/postpeak
generator=$build/postpeak_make_bbs
for tool in "$postpeak" "$generator"; do
    if [[ ! -x $tool ]]; then
        echo "missing $tool: configure with -DPOSTPEAK_BENCH=ON and build" >&2
        exit 2
    fi
done
tree=${tree:-/tmp/postpeak-bench-$size-$seed${long:+-long}}
shape="size $size seed $seed${long:+ long-lines}"

# The generator's output depends only on its arguments: a tree made by them is reused.
if [[ ! -f $tree/.made || $(cat "$tree/.made") != "$shape" ]]; then
    # Only a tree this script made is ever removed.
    if [[ -e $tree && ! -f $tree/.made ]] && [[ -n $(ls -A "$tree") ]]; then
        echo "$tree exists and is no benchmark tree: give another with -t" >&2
        exit 2
    fi
    rm -rf "$tree"
    mkdir -p "$(dirname "$tree")"
    "$generator" "$tree" --size "$size" --seed "$seed" $long
    echo "$shape" > "$tree/.made"
fi

export POSTPEAK_DRIVE_C=$tree
export LC_ALL=C
config=$tree/POSTPEAK.CFG
bulletin=$tree/POD/DATA/TOPBASES.BBS
# In the order the run reads them: node by node, day by day.
logs=()
for node in 1 2 3 4 5; do
    for day in $(seq 0 255); do
        name=SYSOP$day.LOG
        [[ $day == 0 ]] && name=SYSOP.LOG
        [[ -f $tree/POD/NODE$node/$name ]] && logs+=("$tree/POD/NODE$node/$name")
    done
done
bytes=$(cat "${logs[@]}" | wc -c)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# dd takes one input, and a dd per log would time 1225 process starts: it reads one copy of all
# the logs, the same bytes through the same 4 KiB reads.
all_logs=$tree/.all-logs
if [[ ! -f $all_logs ]]; then cat "${logs[@]}" > "$all_logs"; fi

run_postpeak() { (cd "$tree" && "$postpeak" "$config" > /dev/null); }
run_dd() { dd if="$all_logs" bs=4096 of=/dev/null status=none; }
# Not to /dev/null: grep sees it and stops at the first match.
run_grep() { grep -c -F "   Message " "${logs[@]}" > "$scratch/counts"; }
run_pipeline() {
    grep -h -F "   Message " "${logs[@]}" | sed 's/^.*posted on //' | sort | uniq -c > /dev/null
}

now_ns() { local t=$EPOCHREALTIME; echo $((10#${t/[.,]/})); }  # microseconds
declare -A times
time_one() {
    local start end
    start=$(now_ns)
    "run_$1"
    end=$(now_ns)
    times[$1]+="$((end - start)) "
}
median() { tr ' ' '\n' <<< "$1" | grep . | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
seconds() { awk -v us="$1" 'BEGIN {printf "%.3f", us / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# The bulletin without a date line, should one be configured.
bulletin_hash() { grep -av '^~\*.As Of ' "$bulletin" | sha256sum | cut -d' ' -f1; }

echo "tree: $tree (${#logs[@]} logs, $bytes bytes, $shape)"
echo "postpeak: $postpeak"
cat "${logs[@]}" "$all_logs" > /dev/null  # warm the page cache
run_postpeak
hash=$(bulletin_hash)

# Rounds of all four, so that noise from other work on the machine falls on all alike.
for ((i = 0; i < runs; i++)); do
    for command in postpeak dd grep pipeline; do time_one $command; done
done
for command in postpeak dd grep pipeline; do
    m=$(median "${times[$command]}")
    declare "median_$command=$m"
    printf '%-9s median %s s over %d runs (%s MB/s)\n' "$command" "$(seconds "$m")" "$runs" \
        "$(awk -v b="$bytes" -v us="$m" 'BEGIN {printf "%.0f", b / us}')"
done
echo "ratio postpeak/grep     $(ratio "$median_postpeak" "$median_grep")  (goal <= 1.0)"
echo "ratio postpeak/dd       $(ratio "$median_postpeak" "$median_dd")  (goal <= 2.0)"
echo "ratio postpeak/pipeline $(ratio "$median_postpeak" "$median_pipeline")  (goal <= 0.1)"

if [[ -x /usr/bin/time ]]; then
    peak=$(cd "$tree" && /usr/bin/time -v "$postpeak" "$config" 2>&1 > /dev/null |
        awk -F': ' '/Maximum resident set size/ {print $2}')
    echo "postpeak peak memory $peak KB"
else
    echo "postpeak peak memory: not measured, /usr/bin/time is missing (apt-get install time)"
fi

status=0
echo "bulletin sha256 $hash"
expected=$(awk -v s="$shape" -F'\t' '$1 == s {print $2}' "$here/bulletin-hashes.txt" 2>/dev/null || true)
if [[ -n $expected ]]; then
    if [[ $hash == "$expected" ]]; then
        echo "bulletin matches the hash kept for $shape"
    else
        echo "BULLETIN DIFFERS from the hash kept for $shape: $expected"
        status=1
    fi
else
    echo "no hash kept for $shape in bench/bulletin-hashes.txt"
fi
if [[ -n $reference ]]; then
    (cd "$tree" && "$reference" "$config" > /dev/null)
    if [[ $(bulletin_hash) == "$hash" ]]; then
        echo "bulletin matches that of $reference"
    else
        echo "BULLETIN DIFFERS from that of $reference"
        status=1
    fi
fi
exit $status
