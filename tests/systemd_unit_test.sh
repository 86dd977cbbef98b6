#!/bin/sh
# The service's sandbox. "security": systemd-analyze rates the unit 2.5 or lower, and the lines a
# sysop edits (marked BBS:) are still there. "sandbox": where systemd-run can start a unit, the
# unit's command runs under the unit's own sandbox on the sample BBS and still writes the
# bulletin, and a failed run its RUNERROR.LOG. Either skips (77) where its tool cannot run.
#   systemd_unit_test.sh security|sandbox SOURCE_DIR BUILD_DIR
set -eu
mode=$1 source=$2 build=$3
unit=$source/examples/systemd/postpeak.service
fail() { echo "systemd_unit_test: $*" >&2; exit 1; }
skip() { echo "systemd_unit_test: skipped: $*"; exit 77; }

command -v systemd-analyze >/dev/null 2>&1 || skip "systemd-analyze is not installed (Debian systemd)"

if [ "$mode" = security ]; then
    out=$(systemd-analyze security --offline=yes "$unit" 2>&1) ||
        skip "systemd-analyze security --offline=yes does not run here: $out"
    level=$(printf '%s\n' "$out" | sed -n 's/.*Overall exposure level for postpeak.service: \([0-9.]*\).*/\1/p')
    [ -n "$level" ] || fail "no exposure level in: $out"
    echo "systemd_unit_test: exposure $level"
    awk -v level="$level" 'BEGIN { exit !(level <= 2.5) }' ||
        fail "exposure $level is above 2.5:
$(printf '%s\n' "$out" | grep '✗')"
    for directive in RequiresMountsFor= User= Group= Environment=POSTPEAK_DRIVE_C= \
        WorkingDirectory= ReadWritePaths=; do
        # A BBS: comment (of one or more lines) marks the directives right under it.
        awk -v d="$directive" '/^# BBS:/ { marked = 1; comment = 1; next }
            /^#/ { if (!comment) marked = 0; comment = 1; next }
            { comment = 0 } marked && index($0, d) == 1 { found = 1 }
            /^$/ { marked = 0 } END { exit !found }' "$unit" ||
            fail "$directive is no longer under a line marked BBS:"
    done
    exit 0
fi

command -v systemd-run >/dev/null 2>&1 || skip "systemd-run is not installed"
state=$(systemctl is-system-running 2>&1 || true)
case $state in
    running | degraded | starting) ;;
    *) skip "systemd-run cannot start a unit here (systemctl is-system-running: $state)" ;;
esac
[ "$(id -u)" -eq 0 ] || skip "starting a system unit needs root"

# Not under /tmp, which the unit's PrivateTmp= hides from it.
work=$(mktemp -d "$build/systemd-sample.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/make_sample_bbs" "$source/examples/sample-bbs.txt" "$work/sample" >/dev/null
sample=$work/sample

# The unit's own sandbox, with the places that a sysop edits pointed at the sample.
set --
while IFS= read -r line; do
    case $line in
        '#'* | '' | '['* | Type=* | User=* | Group=* | Environment=* | WorkingDirectory=* | \
            ExecStart=* | ReadWritePaths=* | Description=* | Documentation=* | \
            RequiresMountsFor=*) ;;
        *=*) set -- "$@" -p "$line" ;;
    esac
done <"$unit"
run() {
    systemd-run --wait --pipe --quiet --collect "$@" -p WorkingDirectory="$sample" \
        -p ReadWritePaths="$sample" -E POSTPEAK_DRIVE_C="$sample/c" -E POSTPEAK_PAUSE_MS=0
}

status=0
run "$@" "$build/postpeak" 'C:\POD\POSTPEAK.CFG' >"$work/out" 2>&1 </dev/null || status=$?
[ "$status" -eq 0 ] || fail "the run under the sandbox ended with $status: $(cat "$work/out")"
find "$sample/c/pod/bullets" -iname topposts.asc | grep -q . || fail "no bulletin was written"
status=0
run "$@" "$build/postpeak_faults" missing.cfg >"$work/out" 2>&1 </dev/null || status=$?
[ "$status" -eq 2 ] || fail "a missing configuration ended with $status: $(cat "$work/out")"
[ -s "$sample/RUNERROR.LOG" ] || fail "no RUNERROR.LOG was written under the sandbox"
echo "systemd_unit_test: the sample ran under the unit's sandbox"
