# The benchmark trees, sourced by run.sh and memory.sh: made by postpeak_make_bbs (in $generator,
# with $seed) the first time and reused after, since the generator's output depends only on its
# arguments. Each tree's shape is kept in its .made; only a tree with one is ever removed or remade.

check_ours() {  # directory
    if [[ -e $1 && ! -f $1/.made ]] && [[ -n $(ls -A "$1") ]]; then
        echo "$1 exists and is no benchmark tree: give another directory with -t" >&2
        exit 2
    fi
}

make_tree() {  # directory, size in MB, then --long-lines or nothing
    local dir=$1 mb=$2 long=${3:-}
    local shape="size $mb seed $seed${long:+ long-lines}"
    if [[ ! -f $dir/.made || $(cat "$dir/.made") != "$shape" ]]; then
        check_ours "$dir"
        rm -rf "$dir"
        mkdir -p "$(dirname "$dir")"
        "$generator" "$dir" --size "$mb" --seed "$seed" $long > /dev/null
        echo "$shape" > "$dir/.made"
    fi
    # Left by an older run.sh, which read one copy of all the logs: no baseline needs it now.
    rm -f "$dir/.all-logs"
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
        for ((day = 0; day <= 255; day++)); do
            name=SYSOP$day.LOG
            [[ $day == 0 ]] && name=SYSOP.LOG
            if [[ -f $1/POD/NODE$node/$name ]]; then logs+=("$1/POD/NODE$node/$name"); fi
        done
    done
}

# Bytes in MB or GB, as people read them.
human_size() {  # bytes
    awk -v b="$1" 'BEGIN {
        if (b >= 1e9) printf "%.2f GB", b / 1e9; else printf "%.1f MB", b / 1e6 }'
}
