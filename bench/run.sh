#!/usr/bin/env bash
# Times a whole postpeak run against the plain tools on the same synthetic BBS tree: dd with a
# 4 KiB buffer (the floor for reading the logs as a DOS program would), grep's bare count of the
# post lines, and the grep|sed|sort|uniq -c pipeline a sysop would count with; with the page cache
# warm, and cold (against cat of the same logs as well). Then the same tree with every name in
# lower case, and a node directory of 100,000 entries besides its logs. Prints medians, ratios
# with their goals, postpeak's peak memory, and checks the bulletins against the hash kept for
# the tree and against each other.
#
#   bench/run.sh [-b BUILD_DIR] [-s SIZE_MB] [-c COLD_SIZE_MB] [-n RUNS] [-t TREE_DIR] [-S SEED]
#                [-r REFERENCE_POSTPEAK] [-l]
#
#   -b  build directory holding postpeak and postpeak_make_bbs (default: build)
#   -s  size of the logs in MB with the cache warm (default: 500)
#   -c  size of the logs in MB with the cache cold, 0 for no cold runs (default: 500); cold runs
#       need vmtouch (Debian package vmtouch) to evict the logs from the page cache
#   -n  runs of each command; the median is printed (default: 7)
#   -t  where the warm tree goes (default: /tmp/postpeak-bench-SIZE-SEED[-long]); the other trees
#       go beside it
#   -S  generator seed (default: 1)
#   -r  another postpeak binary whose bulletin must be the same (e.g. a build of an older commit)
#   -l  logs with long lines
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=build
size=500
cold_size=500
runs=7
tree=
seed=1
reference=
long=
while getopts "b:s:c:n:t:S:r:l" opt; do
    case $opt in
        b) build=$OPTARG ;;
        s) size=$OPTARG ;;
        c) cold_size=$OPTARG ;;
        n) runs=$OPTARG ;;
        t) tree=$OPTARG ;;
        S) seed=$OPTARG ;;
        r) reference=$OPTARG ;;
        l) long=--long-lines ;;
        *) sed -n '2,22p' "$0" >&2; exit 2 ;;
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
trees=$(dirname "$tree")
entries=100000

# Only a tree this script made is ever removed or remade.
check_ours() {
    if [[ -e $1 && ! -f $1/.made ]] && [[ -n $(ls -A "$1") ]]; then
        echo "$1 exists and is no benchmark tree: give another with -t" >&2
        exit 2
    fi
}

# The generator's output depends only on its arguments: a tree made by them is reused.
make_tree() {  # directory, size; the tree's shape in .made
    local dir=$1 mb=$2 shape="size $2 seed $seed${long:+ long-lines}"
    if [[ ! -f $dir/.made || $(cat "$dir/.made") != "$shape" ]]; then
        check_ours "$dir"
        rm -rf "$dir"
        mkdir -p "$(dirname "$dir")"
        "$generator" "$dir" --size "$mb" --seed "$seed" $long
        echo "$shape" > "$dir/.made"
    fi
}

lower() { tr 'A-Z' 'a-z' <<< "$1"; }

# The same tree with every name in lower case, as a Linux copy of a DOS drive leaves it: hard
# links, so that it takes no room and its logs share the page cache with the tree's own. With
# extra set, node 1's directory also holds that many empty files of other names.
make_lower_tree() {  # source, directory, extra entries
    local source=$1 dir=$2 extra=${3:-0}
    local shape="lower case of $(cat "$source/.made")"
    ((extra == 0)) || shape+=", $extra more entries in node 1"
    if [[ -f $dir/.made && $(cat "$dir/.made") == "$shape" ]]; then return; fi
    check_ours "$dir"
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$source" && find . -mindepth 1 -type d) | while read -r d; do
        mkdir -p "$dir/$(lower "$d")"
    done
    (cd "$source" && find . -type f \( -name 'SYSOP*.LOG' -o -name '*.DAT' -o -name '*.CFG' \)) |
        while read -r f; do ln "$source/$f" "$dir/$(lower "$f")"; done
    if ((extra > 0)); then
        (cd "$dir/pod/node1" && seq -f 'msg%06g.txt' "$extra" | xargs touch)
    fi
    echo "$shape" > "$dir/.made"
}

# The logs of a tree in the order the run reads them: node by node, day by day.
logs_of() {  # tree; into the array logs
    logs=()
    local node day name
    for node in 1 2 3 4 5; do
        for day in $(seq 0 255); do
            name=SYSOP$day.LOG
            [[ $day == 0 ]] && name=SYSOP.LOG
            if [[ -f $1/POD/NODE$node/$name ]]; then logs+=("$1/POD/NODE$node/$name"); fi
        done
    done
}

export LC_ALL=C
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

now_us() { local t=$EPOCHREALTIME; echo $((10#${t/[.,]/})); }
declare -A times
median() { tr ' ' '\n' <<< "$1" | grep . | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
seconds() { awk -v us="$1" 'BEGIN {printf "%.3f", us / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
# Prints a ratio with its goal, and notes a goal missed.
missed=()
goal() {  # label, value, "<=" or ">=", bound
    local met
    met=$(awk -v v="$2" -v op="$3" -v b="$4" 'BEGIN {print (op == "<=" ? v <= b : v >= b) ? "met" : "MISSED"}')
    printf '%-26s %6s  (goal %s %s: %s)\n' "$1" "$2" "$3" "$4" "$met"
    [[ $met == met ]] || missed+=("$1")
}

show() { printf '%-26s %6s\n' "$1" "$2"; }  # a ratio without a goal

# Runs a command of the list and adds its time in microseconds to times[mode/command].
time_one() {  # mode, command
    local start end
    [[ $1 == cold ]] && evict
    start=$(now_us)
    "run_$2"
    end=$(now_us)
    times[$1/$2]+="$((end - start)) "
}
report() {  # mode, commands...
    local mode=$1 command m
    shift
    for command in "$@"; do
        m=$(median "${times[$mode/$command]}")
        declare -g "median_${mode}_$command=$m"
        printf '%-5s %-9s median %s s over %d runs (%s MB/s)\n' "$mode" "$command" "$(seconds "$m")" \
            "$runs" "$(awk -v b="$bytes" -v us="$m" 'BEGIN {printf "%.0f", b / us}')"
    done
}

peak_kb() {  # tree
    (cd "$1" && POSTPEAK_DRIVE_C=$1 /usr/bin/time -v "$postpeak" "$1/POSTPEAK.CFG" 2>&1 > /dev/null |
        awk -F': ' '/Maximum resident set size/ {print $2}')
}
peak_memory() {  # mode, tree
    if [[ -x /usr/bin/time ]]; then
        [[ $1 == cold ]] && evict
        echo "$1 postpeak peak memory $(peak_kb "$2") KB (goal < 8192)"
    else
        echo "$1 peak memory: not measured, /usr/bin/time is missing (apt-get install time)"
    fi
}

# The bulletin without a date line, should one be configured.
bulletin_hash() { grep -av '^~\*.As Of ' "$1" | sha256sum | cut -d' ' -f1; }

# Commands on the tree of the moment (use_tree sets it).
use_tree() {  # tree
    current=$1
    config=$1/POSTPEAK.CFG
    bulletin=$1/POD/DATA/TOPBASES.BBS
    logs_of "$1"
    bytes=$(cat "${logs[@]}" | wc -c)
    # dd takes one input, and a dd per log would time 1225 process starts: it reads one copy of
    # all the logs, the same bytes through the same 4 KiB reads.
    all_logs=$1/.all-logs
    if [[ ! -f $all_logs ]]; then cat "${logs[@]}" > "$all_logs"; fi
}
run_postpeak() { (cd "$current" && POSTPEAK_DRIVE_C=$current "$postpeak" "$config" > /dev/null); }
run_dd() { dd if="$all_logs" bs=4096 of=/dev/null status=none; }
run_cat() { cat "${logs[@]}" > /dev/null; }
# Not to /dev/null: grep sees it and stops at the first match.
run_grep() { grep -c -F "   Message " "${logs[@]}" > "$scratch/counts"; }
run_pipeline() {
    grep -h -F "   Message " "${logs[@]}" | sed 's/^.*posted on //' | sort | uniq -c > /dev/null
}
evict() { vmtouch -q -e "${logs[@]}" "$all_logs"; }

echo "load: $(uptime)"
echo "postpeak: $postpeak"
status=0
check_hash() {  # the tree's shape
    local hash expected
    hash=$(bulletin_hash "$bulletin")
    echo "bulletin sha256 $hash"
    expected=$(awk -v s="$1" -F'\t' '$1 == s {print $2}' "$here/bulletin-hashes.txt" 2>/dev/null || true)
    if [[ -z $expected ]]; then
        echo "no hash kept for $1 in bench/bulletin-hashes.txt"
    elif [[ $hash == "$expected" ]]; then
        echo "bulletin matches the hash kept for $1"
    else
        echo "BULLETIN DIFFERS from the hash kept for $1: $expected"
        status=1
    fi
    if [[ -n $reference ]]; then
        (cd "$current" && POSTPEAK_DRIVE_C=$current "$reference" "$config" > /dev/null)
        if [[ $(bulletin_hash "$bulletin") == "$hash" ]]; then
            echo "bulletin matches that of $reference"
        else
            echo "BULLETIN DIFFERS from that of $reference"
            status=1
        fi
    fi
}
# The bulletins of two trees, each as its run made it (in a lower-case tree, a new bulletin is
# made under its name in capitals).
same_bulletin() {  # bulletin, other bulletin
    if cmp -s "$1" "$2"; then
        echo "bulletin $2 is the same as $1"
    else
        echo "BULLETIN $2 DIFFERS from $1"
        status=1
    fi
}

# ---- Warm: the tree, and the same tree in lower case --------------------------------------------
make_tree "$tree" "$size"
shape=$(cat "$tree/.made")
use_tree "$tree"
lower_tree=$tree-lower
make_lower_tree "$tree" "$lower_tree"
echo "warm tree: $tree (${#logs[@]} logs, $bytes bytes, $shape)"
cat "${logs[@]}" "$all_logs" > /dev/null  # warm the page cache
run_postpeak
run_lower() { (cd "$lower_tree" && POSTPEAK_DRIVE_C=$lower_tree "$postpeak" postpeak.cfg > /dev/null); }
run_lower
# Rounds of all, so that noise from other work on the machine falls on all alike.
for ((i = 0; i < runs; i++)); do
    for command in postpeak dd grep pipeline lower; do time_one warm $command; done
done
report warm postpeak dd grep pipeline lower
goal "warm postpeak/grep" "$(ratio "$median_warm_postpeak" "$median_warm_grep")" "<=" 0.45
goal "warm postpeak/dd4k" "$(ratio "$median_warm_postpeak" "$median_warm_dd")" "<=" 0.9
goal "warm pipeline/postpeak" "$(ratio "$median_warm_pipeline" "$median_warm_postpeak")" ">=" 14
goal "lower-case/postpeak" "$(ratio "$median_warm_lower" "$median_warm_postpeak")" "<=" 1.1
peak_memory warm "$tree"
check_hash "$shape"
same_bulletin "$bulletin" "$lower_tree/pod/data/TOPBASES.BBS"

# ---- A node directory of 100,000 entries, on the lower-case 10 MB tree -------------------------
small=$trees/postpeak-bench-10-$seed${long:+-long}
make_tree "$small" 10
small_lower=$small-lower
crowded=$small-lower-$entries
make_lower_tree "$small" "$small_lower"
make_lower_tree "$small" "$crowded" "$entries"
run_small() { (cd "$small_lower" && POSTPEAK_DRIVE_C=$small_lower "$postpeak" postpeak.cfg > /dev/null); }
run_crowded() { (cd "$crowded" && POSTPEAK_DRIVE_C=$crowded "$postpeak" postpeak.cfg > /dev/null); }
use_tree "$small"
cat "${logs[@]}" > /dev/null
run_small
run_crowded
for ((i = 0; i < runs; i++)); do
    for command in small crowded; do time_one entries $command; done
done
echo "entries: $(basename "$small_lower") against $(basename "$crowded"), LASTLOG 255"
report entries small crowded
goal "100,000 entries/without" "$(ratio "$median_entries_crowded" "$median_entries_small")" "<=" 2.0
same_bulletin "$small_lower/pod/data/TOPBASES.BBS" "$crowded/pod/data/TOPBASES.BBS"

# ---- Cold: every log read from the disk --------------------------------------------------------
if ((cold_size > 0)); then
    if ! command -v vmtouch > /dev/null; then
        echo "cold runs skipped: vmtouch is missing (Debian package vmtouch: apt-get install vmtouch)"
    else
        cold_tree=$trees/postpeak-bench-$cold_size-$seed${long:+-long}
        [[ $cold_size == "$size" ]] && cold_tree=$tree
        make_tree "$cold_tree" "$cold_size"
        use_tree "$cold_tree"
        echo "cold tree: $cold_tree (${#logs[@]} logs, $bytes bytes, $(cat "$cold_tree/.made"))"
        for ((i = 0; i < runs; i++)); do
            for command in postpeak cat dd grep pipeline; do time_one cold $command; done
        done
        report cold postpeak cat dd grep pipeline
        goal "cold postpeak/cat" "$(ratio "$median_cold_postpeak" "$median_cold_cat")" "<=" 1.0
        show "cold postpeak/grep" "$(ratio "$median_cold_postpeak" "$median_cold_grep")"
        show "cold postpeak/dd4k" "$(ratio "$median_cold_postpeak" "$median_cold_dd")"
        show "cold pipeline/postpeak" "$(ratio "$median_cold_pipeline" "$median_cold_postpeak")"
        peak_memory cold "$cold_tree"
        check_hash "$(cat "$cold_tree/.made")"
    fi
fi

echo "load: $(uptime)"
if ((${#missed[@]} > 0)); then echo "goals missed: ${missed[*]}"; fi
exit $status
