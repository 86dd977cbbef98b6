#!/bin/sh
# The Windows build's console against the Linux build's terminal: each runs on the sample BBS in
# a tmux window of the same size (wine's console draws on the window's pseudo-terminal), and the
# window must end up showing the same characters in the same colours, the shell's next line below
# the screen: at 80x25, at the usual 80x24 and in a window smaller than the screen both ways (a
# viewport), for a run that ends in a run-time error, and for Ctrl-C typed during the run (the
# caret and exit code 255), with what was typed meanwhile not shown, and taken by the flush of
# the terminal's input that Ctrl-C makes.
#   windows_console_test.sh SOURCE_DIR NATIVE_BUILD WINDOWS_BUILD EMULATOR...
# Exits with 77, a skip, when tmux or the Linux build is not there.
set -eu
source_dir=$(cd "$1" && pwd)
native=$(cd "$2" 2>/dev/null && pwd || printf '%s' "$2")
windows=$(cd "$3" && pwd)
shift 3

if ! command -v tmux >/dev/null 2>&1; then
    echo "skipped: tmux is not installed (Debian tmux)"
    exit 77
fi
for tool in postpeak postpeak_faults make_sample_bbs; do
    if [ ! -x "$native/$tool" ]; then
        echo "skipped: no Linux build to compare with: $native/$tool is missing"
        exit 77
    fi
done

work=$(mktemp -d)
# A tmux server of this test's own, so that no other tmux user's sessions are touched.
server="postpeak-console-$$"
trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# The emulator's command, kept as its words were given, in a script of its own.
emulator=$work/emulator
. "$source_dir/tests/support/emulator_script.sh"
write_emulator "$emulator" "$@"

tree=$work/tree
windows_tree="Z:$(printf '%s' "$tree" | tr / '\\')"
failed=0

# run HOST NAME SIZE KEYS [ENVIRONMENT...]: a shell in a tmux window of SIZE (80x24) runs HOST's
# build (linux, windows) on the sample in the tree, with ENVIRONMENT, says its exit code and then
# what was left to read; KEYS, when not empty, are typed once the screen shows the banner, and
# then Ctrl-C. What the window shows at the end is kept as HOST.NAME.text and, cell by cell with
# its colours, HOST.NAME.colours; standard error, whose host paths differ, goes to HOST.NAME.errors.
run() {
    host=$1 name=$2 size=$3 keys=$4
    shift 4
    if [ "$host" = linux ]; then
        command="POSTPEAK_DRIVE_C='$tree/c' LC_ALL=C.UTF-8 $*"
        command="$command '$native/postpeak_faults' 'C:\\POD\\POSTPEAK.CFG'"
    else
        command="POSTPEAK_DRIVE_C='$windows_tree\\c' $* sh '$emulator'"
        command="$command '$windows/postpeak_faults.exe' 'C:\\POD\\POSTPEAK.CFG'"
    fi
    script=$work/$host.$name.sh
    # Ctrl-C reaches the shell's whole group: the shell lets it pass and goes on afterwards.
    cat >"$script" <<EOF
trap true INT
cd '$tree'
printf 'before the run\\n'
POSTPEAK_PAUSE_MS=0 $command 2>'$work/$host.$name.errors'
echo "exit \$?"
stty -icanon min 0 time 10
left=\$(dd bs=100 count=1 2>/dev/null)
stty icanon
echo "left for the shell: [\$left]"
sleep 60
EOF
    tmux -L "$server" new-session -d -s "$host$name" -x "${size%x*}" -y "${size#*x}" \
        "sh '$script'"
    if [ -n "$keys" ]; then
        wait_for "$host$name" "PostPeak v2.2"
        tmux -L "$server" send-keys -t "$host$name" "$keys" Enter
        sleep 0.5
        tmux -L "$server" send-keys -t "$host$name" C-c
    fi
    wait_for "$host$name" "left for the shell"
    tmux -L "$server" capture-pane -p -t "$host$name" >"$work/$host.$name.text"
    # The time the run took differs, and with it a line's length.
    tmux -L "$server" capture-pane -p -e -t "$host$name" |
        sed -e 's/active for [0-9.]* seconds/active for/' | cells >"$work/$host.$name.colours"
    tmux -L "$server" kill-session -t "$host$name"
}

# The cells of a window captured with its colours, each byte of a line with its text and
# background colours, the terminal's own colours as light grey on black, trailing blanks in those
# left out: tmux writes a colour where it changes, and so does each host in its own way.
cells() {
    awk '
    BEGIN { fg = 37; bg = 40 }
    {
        line = $0; out = ""; blanks = ""
        while (length(line) > 0) {
            if (match(line, /^\033\[[0-9;]*m/)) {
                n = split(substr(line, 3, RLENGTH - 3), codes, ";")
                if (n == 0) { n = 1; codes[1] = 0 }
                for (i = 1; i <= n; i++) {
                    c = codes[i] + 0
                    if (c == 0) { fg = 37; bg = 40 }
                    else if (c == 39) fg = 37
                    else if (c == 49) bg = 40
                    else if ((c >= 30 && c <= 37) || (c >= 90 && c <= 97)) fg = c
                    else if (c >= 40 && c <= 47) bg = c
                }
                line = substr(line, RLENGTH + 1)
                continue
            }
            cell = substr(line, 1, 1) "/" fg "/" bg " "
            if (substr(line, 1, 1) == " " && bg == 40) { blanks = blanks cell } else { out = out blanks cell; blanks = "" }
            line = substr(line, 2)
        }
        print out
    }'
}

# wait_for SESSION TEXT: until the window shows TEXT, 30 seconds at most.
wait_for() {
    for _ in $(seq 300); do
        if tmux -L "$server" capture-pane -p -t "$1" 2>/dev/null | grep -qF "$2"; then return 0; fi
        sleep 0.1
    done
    echo "$1: \"$2\" never came"
    failed=1
}

# compare NAME SIZE KEYS [ENVIRONMENT...]
compare() {
    name=$1
    run linux "$@"
    run windows "$@"
    # Wine's console knows nothing of what the window showed before it started, and draws its own
    # over it; Linux keeps the shell's line above the screen where the window has the rows for
    # both. The windows are held against each other from the screen down.
    if [ "$(head -n 1 "$work/linux.$name.text")" = "before the run" ] &&
        [ "$(head -n 1 "$work/windows.$name.text")" != "before the run" ]; then
        for kind in text colours; do
            sed -i -e '1d' "$work/linux.$name.$kind"
            printf '\n' >>"$work/linux.$name.$kind"
        done
    fi
    for kind in text colours errors; do
        # The time the run took, and a host path as each host writes it (in a parenthesis, and
        # where RUNERROR.LOG went).
        for host in linux windows; do
            sed -e 's/active for [0-9.]* seconds/active for/' \
                -e "s|$(printf '%s' "$windows_tree" | sed 's/[\\.]/\\&/g')|ROOT|g" \
                -e "s|$tree|ROOT|g" -e 's|(host [^)]*)|\L&|; :a; s|\((host [^)]*\)\\|\1/|; ta' \
                -e 's|\(were added to \)\(.*\)$|\1\L\2|; :b; s|\(were added to [^\\]*\)\\|\1/|; tb' \
                "$work/$host.$name.$kind" >"$work/$host.$name.$kind.compared"
        done
        if cmp -s "$work/linux.$name.$kind.compared" "$work/windows.$name.$kind.compared"; then
            echo "$name: same $kind"
        else
            echo "$name: DIFFERENT $kind:"
            diff "$work/linux.$name.$kind.compared" "$work/windows.$name.$kind.compared" |
                head -30 | cat -A
            failed=1
        fi
    done
    sed -n 's/^exit /  exit code /p; s/^left for the shell/  left for the shell/p' \
        "$work/windows.$name.text"
}

"$native/make_sample_bbs" "$source_dir/examples/sample-bbs.txt" "$tree" >/dev/null
compare full-screen 80x25 ""
compare usual-size 80x24 ""
compare narrow-and-low 60x20 ""
compare wide-and-tall 120x40 ""
compare ctrl-c 80x24 "hello" POSTPEAK_FAULT=read:20:hold
mv "$tree/c/pod/msgs/mboards.dat" "$work/mboards.dat"
compare run-time-error 80x24 ""
exit "$failed"
