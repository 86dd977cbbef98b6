#!/bin/sh
# The Windows build against the Linux build on the sample BBS: both run on the same tree, one
# after the other, and must write the same bulletin (but for its date line), show the same final
# screen (but for the time the run took) and end alike; then, with the board file gone, write the
# same RUNERROR.LOG entry (but for its time) and end with the same code.
#   windows_sample_test.sh SOURCE_DIR NATIVE_BUILD WINDOWS_BUILD EMULATOR...
# NATIVE_BUILD is a Linux test build (postpeak, postpeak_faults, make_sample_bbs); EMULATOR the
# command that runs a Windows program (wine). Exits with 77, a skip, when the Linux build is not
# there.
set -eu
source_dir=$1
native=$2
windows=$3
shift 3

for tool in postpeak postpeak_faults make_sample_bbs; do
    if [ ! -x "$native/$tool" ]; then
        echo "skipped: no Linux build to compare with: $native/$tool is missing" \
             "(build it with the tests, or set POSTPEAK_NATIVE_BUILD_DIR)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The emulator's command, kept as its words were given, in a script of its own.
emulator=$work/emulator
printf '#!/bin/sh\nexec' >"$emulator"
for word in "$@"; do
    printf " '%s'" "$(printf '%s' "$word" | sed "s/'/'\\\\''/g")" >>"$emulator"
done
printf ' "$@"\n' >>"$emulator"
"$native/make_sample_bbs" "$source_dir/examples/sample-bbs.txt" "$work/sample" >/dev/null
cd "$work/sample"
bulletin=c/pod/bullets/TOPPOSTS.ASC
failed=0

# wine sees the host's root as drive Z:.
windows_drive_c="Z:$(printf '%s' "$work/sample/c" | tr / '\\')"

# run NAME DRIVE_C COMMAND...: runs COMMAND on the sample, keeping what it showed and wrote as
# NAME.*
run() {
    name=$1
    drive_c=$2
    shift 2
    status=0
    POSTPEAK_DRIVE_C=$drive_c POSTPEAK_PAUSE_MS=0 "$@" 'C:\POD\POSTPEAK.CFG' \
        >"$work/$name.screen" 2>"$work/$name.errors" || status=$?
    echo "$status" >"$work/$name.status"
    if [ -f "$bulletin" ]; then mv "$bulletin" "$work/$name.bulletin"; fi
    if [ -f RUNERROR.LOG ]; then mv RUNERROR.LOG "$work/$name.log"; fi
}

# same WHAT FILE SED_SCRIPT: the Linux and the Windows FILE, each through SED_SCRIPT, are equal.
same() {
    sed -e "$3" "$work/linux.$2" >"$work/linux.$2.compared"
    sed -e "$3" "$work/windows.$2" >"$work/windows.$2.compared"
    if cmp -s "$work/linux.$2.compared" "$work/windows.$2.compared"; then
        echo "same $1"
    else
        echo "DIFFERENT $1:"
        diff "$work/linux.$2.compared" "$work/windows.$2.compared" | head -20 | cat -A
        failed=1
    fi
}

run linux "$work/sample/c" "$native/postpeak"
run windows "$windows_drive_c" sh "$emulator" "$windows/postpeak.exe"
for kind in bulletin screen; do
    if [ ! -f "$work/linux.$kind" ] || [ ! -f "$work/windows.$kind" ]; then
        echo "DIFFERENT: a $kind is missing"; failed=1
    fi
done
if [ "$failed" -eq 0 ]; then
    same "exit code" status ''
    same "bulletin, but for the date line" bulletin '/As Of /d'
    same "final screen, but for the time taken" screen 's/active for [0-9.]* seconds/active for/'
    same "standard error" errors ''
fi

mv c/pod/msgs/mboards.dat "$work/mboards.dat"
run linux "$work/sample/c" "$native/postpeak_faults"
run windows "$windows_drive_c" sh "$emulator" "$windows/postpeak_faults.exe"
if [ ! -f "$work/linux.log" ] || [ ! -f "$work/windows.log" ]; then
    echo "DIFFERENT: a RUNERROR.LOG is missing"; failed=1
else
    same "exit code of the failed run" status ''
    same "RUNERROR.LOG, but for the time of the error" log '/^Time of error /d'
    same "screen of the failed run" screen ''
    same "standard error of the failed run" errors ''
fi
exit "$failed"
