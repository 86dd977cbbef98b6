#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build directory of their own and fuzzes each one for
# SECONDS, starting from its corpus in fuzz/corpus/<target>/.
#
#   fuzz/run.sh SECONDS [TARGET...]
#
# BUILD_DIR (default build-fuzz) and JOBS (default 4) can be set in the environment. New inputs
# go to $BUILD_DIR/fuzz-out/<target>/new (the committed corpus is only read), crashes to
# $BUILD_DIR/fuzz-out/<target>/crash-*. To add an input to the corpus, minimise it first
# (fuzz_<target> -minimize_crash=1 or -merge=1) and commit it under a name that says what it holds.
# Ends non-zero when any target crashed.
set -euo pipefail

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [TARGET...]" >&2
    exit 2
fi
seconds=$1
shift

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
[[ $build = /* ]] || build=$root/$build
jobs=${JOBS:-4}

mapfile -t all < <(sed -n '/^set(POSTPEAK_FUZZ_TARGETS/,/^)/{/^  /s/ //gp}' "$root/fuzz/targets.cmake")
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all[@]}")

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPOSTPEAK_FUZZ=ON -DPOSTPEAK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}"

# Long enough inputs for the records: a STATUS.DAT record is 6253 bytes, board files hold several
# 505-byte records.
max_len() {
    case $1 in
        status_record) echo 7000 ;;
        board_file) echo 12000 ;;
        log_scan) echo 8192 ;;
        *) echo 4096 ;;
    esac
}

# The files the targets build from their inputs go to a scratch directory removed at the end.
scratch_base=/tmp
[[ -d /dev/shm && -w /dev/shm ]] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/pp-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failed=0
summary=()
for target in "${targets[@]}"; do
    out=$build/fuzz-out/$target
    mkdir -p "$out/new"
    log=$out/fuzz.log
    echo "== $target: ${seconds}s"
    status=0
    TMPDIR=$scratch "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -max_len="$(max_len "$target")" -print_final_stats=1 -artifact_prefix="$out/" \
        "$out/new" "$root/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    crashes=$(find "$out" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' \
        -o -name 'oom-*' \) | wc -l)
    if [[ $status -ne 0 ]]; then
        failed=1
        summary+=("$target: FAILED (exit $status) after ${runs:-?} runs; see $log")
        grep -m5 -E 'ERROR|SUMMARY|^[a-z_]+: ' "$log" || true
    else
        summary+=("$target: ${runs:-?} runs in ${seconds}s, ${crashes} saved faults")
    fi
done

echo
printf '%s\n' "${summary[@]}"
exit $failed
