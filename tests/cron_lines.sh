#!/bin/sh
# Runs each cron line that the README and postpeak(1) document, as cron runs it (env -i, cron's
# PATH /usr/bin:/bin, a HOME, sh -c), after an install into ROOT: the program must be found there
# and the sample BBS's bulletin written. The lines' host paths are taken into the scratch trees:
# /srv/dos/c is the sample's drive C, and every directory of a PATH, cron's own included, is
# looked for under ROOT, and so is a program named by its path (/usr/local/bin/postpeak), so that
# no program of this machine's own is found instead.
#   cron_lines.sh SOURCE_DIR BUILD_DIR ROOT
# Sourced lines that fail print what they said; the exit status is 1 when any failed.
set -eu
source=$1 build=$2 root=$3
fail() { echo "cron_lines: $*" >&2; exit 1; }
[ -x "$build/make_sample_bbs" ] || fail "$build/make_sample_bbs is not built"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The command of every documented "30 4 * * *" line; the manual page's escapes undone.
{
    grep -h '^ *30 4 \* \* \*' "$source/README.md" | sed 's/^ *30 4 \* \* \* *//'
    grep -h '^30 4 \* \* \*' "$source/man/postpeak.1" | sed 's/^30 4 \* \* \* *//; s/\\-/-/g; s/\\e/\\/g'
} >"$scratch/lines"
[ "$(grep -c . "$scratch/lines")" -ge 2 ] || fail "fewer than two documented cron lines found"

# Each component of a PATH= assignment, under ROOT.
under_root() {
    printf '%s\n' "$1" | sed "s#/srv/dos/c#$scratch/sample/c#g" | awk -v root="$root" '{
        for (i = 1; i <= NF; ++i) {
            if ($i ~ /^\/(usr|bin)\//) $i = root $i  # a program named by its path
            if ($i !~ /^PATH=/) continue
            n = split(substr($i, 6), parts, ":")
            value = ""
            for (j = 1; j <= n; ++j) value = value (j > 1 ? ":" : "") root parts[j]
            $i = "PATH=" value
        }
        print
    }'
}

status=0
number=0
while IFS= read -r line; do
    number=$((number + 1))
    rm -rf "$scratch/sample"
    "$build/make_sample_bbs" "$source/examples/sample-bbs.txt" "$scratch/sample" >/dev/null
    mkdir -p "$scratch/home"
    command=$(under_root "$line")
    result=0
    env -i PATH="$root/usr/bin:$root/bin" HOME="$scratch/home" /bin/sh -c "$command" \
        >"$scratch/said" 2>&1 </dev/null || result=$?
    if [ "$result" -ne 0 ]; then
        echo "cron_lines: exit $result from: $line" >&2
        echo "  run as: $command" >&2
        sed 's/^/  /' "$scratch/said" >&2
        status=1
    elif ! find "$scratch/sample/c/pod/bullets" -iname topposts.asc | grep -q .; then
        echo "cron_lines: no bulletin written by: $line" >&2
        status=1
    fi
done <"$scratch/lines"
[ "$status" -eq 0 ] && echo "cron_lines: $number documented cron lines run under $root"
exit "$status"
