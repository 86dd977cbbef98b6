#!/bin/sh
# Runs PostPeak on the sample BBS, shows the bulletin it wrote and writes it as a web page beside it.
#   examples/run-sample.sh BUILD_DIR
# The sample is made afresh in BUILD_DIR/sample, drive C maps to BUILD_DIR/sample/c, and PostPeak
# runs in BUILD_DIR/sample, so the bulletin and any RUNERROR.LOG stay in the build tree.
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
examples=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
for tool in postpeak make_sample_bbs postpeak-show; do
    if [ ! -x "$build/$tool" ]; then
        echo "$0: $build/$tool is missing; build first: cmake --build $1" >&2
        exit 2
    fi
done

sample=$build/sample
rm -rf "$sample"
"$build/make_sample_bbs" "$examples/sample-bbs.txt" "$sample"

cd "$sample"
status=0
POSTPEAK_DRIVE_C=$sample/c "$build/postpeak" 'C:\POD\POSTPEAK.CFG' || status=$?
if [ "$status" -ne 0 ]; then
    echo "$0: postpeak ended with exit code $status" >&2
    [ -f RUNERROR.LOG ] && echo "$0: see $sample/RUNERROR.LOG" >&2
    exit "$status"
fi

# OUTPUTFILE is C:\POD\BULLETS\TOPPOSTS.ASC; the host's name for it may differ in case.
bulletin=$(find "$sample/c/pod/bullets" -maxdepth 1 -type f -iname topposts.asc | head -n 1)
if [ -z "$bulletin" ]; then
    echo "$0: no bulletin in $sample/c/pod/bullets" >&2
    exit 1
fi
echo
echo "Bulletin C:\\POD\\BULLETS\\TOPPOSTS.ASC ($bulletin), display codes shown as ^C, ^T, ^S:"
echo
"$build/postpeak-show" --codes "$bulletin"
echo
echo "The same bulletin as a caller's ANSI terminal shows it (default palette; see the README):"
echo
"$build/postpeak-show" "$bulletin"
page=$(dirname "$bulletin")/topposts.html
"$build/postpeak-show" --html "$bulletin" >"$page"
echo
echo "The same as a web page: $page"
