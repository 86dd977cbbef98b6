#!/usr/bin/env bash
# Times a whole postpeak run on a synthetic BBS tree against its floor, postpeak_floor: the same
# logs read in the same pattern (bench/floor.cpp), with a memchr over every byte and without; and
# against what a sysop would use instead: grep's bare count of the post lines, ripgrep's, a mawk
# count by base name and the grep|sed|sort|uniq -c pipeline. With the page cache warm, and cold.
# Then the same tree with every name in lower case, and a node directory of 100,000 entries
# against one bare listing of it. Every ratio is the median of the ratios of each round, with
# its 25-75 % spread; a goal is met when the 75 % mark is within it, missed when the 25 % mark is
# outside it, and otherwise there is no verdict, which is not met. Then postpeak's peak memory,
# and the bulletins against the hash kept for the tree and against each other.
#
#   bench/run.sh [-b BUILD_DIR] [-s SIZE_MB] [-c COLD_SIZE_MB] [-n ROUNDS] [-t TREE_DIR] [-S SEED]
#                [-r REFERENCE_POSTPEAK] [-l]
#
#   -b  build directory holding postpeak, postpeak_make_bbs and postpeak_floor (default: build)
#   -s  size of the logs in MB with the cache warm (default: 500)
#   -c  size of the logs in MB with the cache cold, 0 for no cold runs (default: 500)
#   -n  rounds; in each, every command runs once, in an order turned by one from the last round's
#       (default: 15)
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
runs=15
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
        *) sed -n '2,24p' "$0" >&2; exit 2 ;;
    esac
done
build=$(cd "$build" && pwd)
if [[ -n $reference ]]; then
    reference=$(cd "$(dirname "$reference")" && pwd)/$(basename "$reference")
fi
postpeak=$build/postpeak
generator=$build/postpeak_make_bbs
floor=$build/postpeak_floor
for tool in "$postpeak" "$generator" "$floor"; do
    if [[ ! -x $tool ]]; then
        echo "missing $tool: configure with -DPOSTPEAK_BENCH=ON and build" >&2
        exit 2
    fi
done
. "$here/trees.sh"
tree=${tree:-/tmp/postpeak-bench-$size-$seed${long:+-long}}
trees=$(dirname "$tree")
entries=100000

export LC_ALL=C
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The tools a sysop would count with; one that is missing is left out, and the script says so.
others=(grep)
for tool in rg:ripgrep mawk:mawk; do
    if command -v "${tool%%:*}" > /dev/null; then
        others+=("${tool%%:*}")
    else
        echo "${tool%%:*} left out: it is not installed (Debian package ${tool#*:})"
    fi
done
others+=(pipeline)

now_us() { local t=$EPOCHREALTIME; echo $((10#${t/[.,]/})); }
declare -A times  # by section/command: the microseconds of each round, in round order

# Every command once a round, the order turned by one each round: the load of the moment and what
# a command leaves behind (in the caches, in the processor's clock) fall on each in turn.
rounds() {  # section, commands...
    local section=$1 i j command start end
    shift
    local commands=("$@")
    for ((i = 0; i < runs; i++)); do
        for ((j = 0; j < ${#commands[@]}; j++)); do
            command=${commands[(i + j) % ${#commands[@]}]}
            [[ $section == cold ]] && evict
            start=$(now_us)
            "run_$command"
            end=$(now_us)
            times[$section/$command]+="$((end - start)) "
        done
    done
}

# The 25 %, 50 % and 75 % marks of a list of numbers, between neighbours where they fall between.
quartiles() {
    tr ' ' '\n' <<< "$1" | grep . | sort -g | awk '
        function mark(p,   h, i) { h = (NR - 1) * p + 1; i = int(h)
            return i >= NR ? v[NR] : v[i] + (h - i) * (v[i + 1] - v[i]) }
        {v[NR] = $1} END {printf "%.4f %.4f %.4f\n", mark(0.25), mark(0.5), mark(0.75)}'
}

# The ratio of two commands' times in each round: (a - b) / c with c, a / b without.
round_ratios() {  # section, a, b[, c]
    awk -v a="${times[$1/$2]}" -v b="${times[$1/$3]}" -v c="${4:+${times[$1/$4]}}" 'BEGIN {
        n = split(a, x, " "); split(b, y, " "); split(c, z, " ")
        for (i = 1; i <= n; i++) printf "%.4f ", c == "" ? x[i] / y[i] : (x[i] - y[i]) / z[i] }'
}

missed=()
# A ratio's median and spread, and its verdict when it has a goal.
ratio() {  # label, ratios[, "<=" or ">=", bound]
    local low mid high verdict=
    read -r low mid high < <(quartiles "$2")
    printf '%-34s %6.2f  (25-75 %%: %5.2f-%5.2f)' "$1" "$mid" "$low" "$high"
    if (($# > 2)); then
        verdict=$(awk -v lo="$low" -v hi="$high" -v op="$3" -v b="$4" 'BEGIN {
            if (op == "<=") v = hi <= b ? "met" : (lo > b ? "MISSED" : "no verdict")
            else v = lo >= b ? "met" : (hi < b ? "MISSED" : "no verdict")
            print v }')
        printf '  goal %s %s: %s' "$3" "$4" "$verdict"
        [[ $verdict == met ]] || missed+=("$1 ($verdict)")
    fi
    printf '\n'
}

report() {  # section, commands...
    local section=$1 command low mid high
    shift
    for command in "$@"; do
        read -r low mid high < <(quartiles "${times[$section/$command]}")
        printf '%-5s %-9s median %7.3f s (25-75 %%: %.3f-%.3f) %6.0f MB/s\n' "$section" "$command" \
            "$(awk -v us="$mid" 'BEGIN {print us / 1e6}')" "$(awk -v us="$low" 'BEGIN {print us / 1e6}')" \
            "$(awk -v us="$high" 'BEGIN {print us / 1e6}')" "$(awk -v b="$bytes" -v us="$mid" 'BEGIN {print b / us}')"
    done
}

# Every ratio of a section: postpeak against its floor and against each of the other tools.
floor_and_others() {  # section, bound of the goal against the floor, the floor it is set on
    local section=$1 bound=$2 goal_floor=$3 f
    for f in floor memchr; do
        if [[ $f == "$goal_floor" ]]; then
            ratio "$section postpeak/$(label "$f")" "$(round_ratios "$section" postpeak "$f")" "<=" "$bound"
        else
            ratio "$section postpeak/$(label "$f")" "$(round_ratios "$section" postpeak "$f")"
        fi
    done
    for f in "${others[@]}"; do
        ratio "$section postpeak/$(label "$f")" "$(round_ratios "$section" postpeak "$f")"
    done
}
label() {
    case $1 in
        floor) echo "floor" ;;
        memchr) echo "floor+memchr" ;;
        grep) echo "grep -c" ;;
        rg) echo "rg -c" ;;
        mawk) echo "mawk count" ;;
        *) echo "$1" ;;
    esac
}

peak_kb() {  # tree, its configuration file
    (cd "$1" && POSTPEAK_DRIVE_C=$1 /usr/bin/time -v "$postpeak" "$1/$2" 2>&1 > /dev/null |
        awk -F': ' '/Maximum resident set size/ {print $2}')
}
peak_memory() {  # section, tree[, its configuration file]
    local kb met
    if [[ ! -x /usr/bin/time ]]; then
        echo "$1 peak memory: not measured, /usr/bin/time is missing (apt-get install time)"
        return
    fi
    [[ $1 == cold ]] && evict
    kb=$(peak_kb "$2" "${3:-POSTPEAK.CFG}")
    met=MISSED
    ((kb <= 8192)) && met=met
    echo "$1 postpeak peak memory $kb KB (goal <= 8192 KB: $met)"
    [[ $met == met ]] || missed+=("$1 peak memory")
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
}
run_postpeak() { (cd "$current" && POSTPEAK_DRIVE_C=$current "$postpeak" "$config" > /dev/null); }
run_floor() { "$floor" "${logs[@]}" > /dev/null; }
run_memchr() { "$floor" --memchr "${logs[@]}" > /dev/null; }
# Into a file, not /dev/null: grep sees that and stops at the first match.
run_grep() { grep -c -F "   Message " "${logs[@]}" > "$scratch/counts"; }
run_rg() { rg --no-config -c -F -- "   Message " "${logs[@]}" > "$scratch/counts"; }
# Lines end in CR LF, so each name keeps its CR: the same names, counted the same.
run_mawk() {
    mawk -v m="   Message " 'index($0, m) {
            p = index($0, "posted on "); n[p ? substr($0, p + 10) : substr($0, 10)]++ }
        END {for (k in n) print n[k], k}' "${logs[@]}" > "$scratch/counts"
}
run_pipeline() {
    grep -h -F "   Message " "${logs[@]}" | sed 's/^.*posted on //' | sort | uniq -c > "$scratch/counts"
}

# Cold: the page cache dropped as a whole (sync first: only clean pages go), the logs' and the
# directories' alike, then the programs read in again, so that the logs alone come from the disk.
# Where /proc/sys/vm/drop_caches cannot be written (not root, a container), the logs' pages are
# dropped file by file (postpeak_floor --evict, posix_fadvise DONTNEED) and the directories stay.
if (sync && echo 3 > /proc/sys/vm/drop_caches) 2> /dev/null; then
    eviction="page cache dropped (/proc/sys/vm/drop_caches)"
    evict() {
        sync
        echo 3 > /proc/sys/vm/drop_caches
        cat "${programs[@]}" > /dev/null
    }
else
    eviction="the logs' pages dropped with posix_fadvise DONTNEED (drop_caches not writable)"
    evict() { "$floor" --evict "${logs[@]}"; }
fi
programs=()
for p in "$postpeak" "$floor" $(command -v grep rg mawk sed sort uniq bash); do
    programs+=("$p")
    while read -r lib; do programs+=("$lib"); done < <(ldd "$p" 2> /dev/null | awk '/\// {print $(NF - 1)}')
done
# The share of the logs' pages still cached right after an eviction: none, if it works here.
cached_after_eviction() {
    evict
    fincore --bytes --noheadings --output RES,SIZE "${logs[@]}" |
        awk '{r += $1; s += $2} END {printf "%.1f %% of the logs cached after an eviction\n", 100 * r / s}'
}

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
make_tree "$tree" "$size" $long
shape=$(cat "$tree/.made")
use_tree "$tree"
lower_tree=$tree-lower
make_lower_tree "$tree" "$lower_tree"
echo "warm tree: $tree (${#logs[@]} logs, $(human_size "$bytes"), $shape), $runs rounds"
cat "${logs[@]}" > /dev/null  # warm the page cache
run_postpeak
run_lower() { (cd "$lower_tree" && POSTPEAK_DRIVE_C=$lower_tree "$postpeak" postpeak.cfg > /dev/null); }
run_lower
rounds warm postpeak floor memchr "${others[@]}" lower
report warm postpeak floor memchr "${others[@]}" lower
floor_and_others warm 2.5 memchr
ratio "lower-case/postpeak" "$(round_ratios warm lower postpeak)" "<=" 1.1
peak_memory warm "$tree"
check_hash "$shape"
same_bulletin "$bulletin" "$lower_tree/pod/data/TOPBASES.BBS"

# ---- A node directory of 100,000 entries, on the lower-case 10 MB tree -------------------------
small=$trees/postpeak-bench-10-$seed${long:+-long}
make_tree "$small" 10 $long
small_lower=$small-lower
crowded=$small-lower-$entries
make_lower_tree "$small" "$small_lower"
make_lower_tree "$small" "$crowded" "$entries"
run_small() { (cd "$small_lower" && POSTPEAK_DRIVE_C=$small_lower "$postpeak" postpeak.cfg > /dev/null); }
run_crowded() { (cd "$crowded" && POSTPEAK_DRIVE_C=$crowded "$postpeak" postpeak.cfg > /dev/null); }
run_listing() { "$floor" --list "$crowded/pod/node1" > /dev/null; }
use_tree "$small"
cat "${logs[@]}" > /dev/null
run_small
run_crowded
rounds entries small crowded listing
echo "entries: $(basename "$small_lower") against $(basename "$crowded"), LASTLOG 255"
report entries small crowded listing
ratio "100,000 entries/without" "$(round_ratios entries crowded small)"
ratio "(100,000 entries - without)/listing" "$(round_ratios entries crowded small listing)" "<=" 1.5
peak_memory entries "$crowded" postpeak.cfg
same_bulletin "$small_lower/pod/data/TOPBASES.BBS" "$crowded/pod/data/TOPBASES.BBS"

# ---- Cold: every log read from the disk --------------------------------------------------------
if ((cold_size > 0)); then
    cold_tree=$trees/postpeak-bench-$cold_size-$seed${long:+-long}
    [[ $cold_size == "$size" ]] && cold_tree=$tree
    make_tree "$cold_tree" "$cold_size" $long
    use_tree "$cold_tree"
    echo "cold tree: $cold_tree (${#logs[@]} logs, $(human_size "$bytes"), $(cat "$cold_tree/.made")), $runs rounds"
    echo "cold: $eviction; $(cached_after_eviction)"
    rounds cold postpeak floor memchr "${others[@]}"
    report cold postpeak floor memchr "${others[@]}"
    floor_and_others cold 1.15 floor
    peak_memory cold "$cold_tree"
    check_hash "$(cat "$cold_tree/.made")"
fi

echo "load: $(uptime)"
if ((${#missed[@]} > 0)); then
    echo "goals not met:"
    printf '  %s\n' "${missed[@]}"
fi
exit $status
