#!/bin/sh
# The README's Set-up: exactly two commands; the first builds the programs a sysop runs (postpeak
# and the preview) and the sample's generator, and nothing of the tests; every -j in the README
# names a bound, so that a small host beside the emulator is not run out of memory.
#   readme_setup_test.sh SOURCE_DIR BUILD_DIR CMAKE
set -eu
source=$1 build=$2 cmake=$3
fail() { echo "readme_setup_test: $*" >&2; exit 1; }
readme=$source/README.md

# The indented lines of the Set-up section are its commands.
commands=$(awk '/^## / { on = ($0 == "## Set-up") } on && /^    [^ ]/ { sub(/^    /, ""); print }' "$readme")
[ "$(printf '%s\n' "$commands" | grep -c .)" -eq 2 ] ||
    fail "the Set-up section holds other than two commands:
$commands"
first=$(printf '%s\n' "$commands" | head -n 1)
case $first in
    *POSTPEAK_TESTS=ON* | *ctest*) fail "the first command builds or runs the tests: $first" ;;
esac
targets=$(printf '%s\n' "$first" | sed -n 's/.*--target \([^&]*\)&&.*/\1/p')
for program in postpeak postpeak-show make_sample_bbs; do
    printf '%s\n' "$targets" | grep -qw "$program" || fail "the first command does not build $program"
done

# Every -j, anywhere in the README, with a number or "$(nproc)".
unbounded=$(grep -n -- '-j' "$readme" | grep -Ev -- '-j *([0-9]+|"\$\(nproc\)")' | grep -E -- '(^|[ `])-j' || true)
[ -z "$unbounded" ] || fail "a -j without a bound: $unbounded"

# What the first command's targets build, as make plans it: the program's targets, no test's.
if grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$build/CMakeCache.txt"; then
    plan=$("$cmake" --build "$build" --target $targets -- -n 2>&1) || fail "the targets do not build: $plan"
    printf '%s\n' "$plan" | grep -q 'CMakeFiles/postpeak\.dir' || fail "no plan for postpeak in: $plan"
    for test in unit_tests run_tests fault_unit_tests postpeak_faults postpeak_test_support; do
        if printf '%s\n' "$plan" | grep -q "CMakeFiles/$test\.dir"; then
            fail "the first command's build makes $test too"
        fi
    done
else
    echo "readme_setup_test: the build's plan is not checked under this generator"
fi
echo "readme_setup_test: two set-up commands; the first builds $targets"
