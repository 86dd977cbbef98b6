#!/bin/sh
# The Windows build against the Linux build, on the sample BBS and on trees made from it the way
# the whole-run tests make theirs: both builds run on the same tree, one after the other, and must
# end alike, write the same bulletin (but for its date line), show the same final screen (but for
# the time the run took), append the same RUNERROR.LOG entry (but for its time) and say the same
# on standard error, where a host path may stand as each host writes it (Windows: Z:\..., with
# "\" and in the case asked for; its names ignore case).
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
. "$source_dir/tests/support/emulator_script.sh"
write_emulator "$emulator" "$@"

tree=$work/tree
bulletin=$tree/c/pod/bullets/TOPPOSTS.ASC
config=$tree/c/pod/postpeak.cfg
# wine sees the host's root as drive Z:.
windows_tree="Z:$(printf '%s' "$tree" | tr / '\\')"
failed=0
cases=0

fresh_tree() {
    rm -rf "$tree"
    "$native/make_sample_bbs" "$source_dir/examples/sample-bbs.txt" "$tree" >/dev/null
}

# program HOST [ARGUMENT...]: the build of HOST (linux, windows), the one with the fault switch
# when BUILD is "faults" (for a run that ends in an error: its pause is cut short).
program() {
    name=postpeak
    [ "${BUILD:-}" = faults ] && name=postpeak_faults
    if [ "$1" = linux ]; then
        shift
        POSTPEAK_DRIVE_C=$tree/c "$native/$name" "$@"
    else
        shift
        POSTPEAK_DRIVE_C=$windows_tree\\c sh "$emulator" "$windows/$name.exe" "$@"
    fi
}

# The names in a directory, sorted, each in UTF-8: a name that is no UTF-8 is taken as code page
# 437, as the Linux build keeps a DOS name it makes (the Windows build makes it in UTF-16).
names_of() {
    ls -A "$1" | while IFS= read -r name; do
        if printf '%s' "$name" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
            printf '%s\n' "$name"
        else
            printf '%s' "$name" | iconv -f CP437 -t UTF-8
            echo
        fi
    done | LC_ALL=C sort
}

# run HOST [ARGUMENT...]: runs HOST's build on the tree with the faults of FAULT, keeping what it
# showed and wrote as HOST.*; the tree's bulletin (BULLETIN, a pattern, when the configuration
# names another) is put back as it was before, for the other one.
run() {
    host=$1
    rm -f "$work/$host".*
    rm -rf "$work/before"
    mkdir "$work/before"
    cp -pR "$tree/c/pod/bullets/." "$work/before"
    status=0
    (cd "$tree" && POSTPEAK_PAUSE_MS=0 POSTPEAK_FAULT=${FAULT:-} \
        program "$@" >"$work/$host.screen" 2>"$work/$host.errors" </dev/null) || status=$?
    echo "$status" >"$work/$host.status"
    for written in ${BULLETIN:-$bulletin}; do
        if [ -f "$written" ]; then cp "$written" "$work/$host.bulletin"; fi
    done
    if [ -f "$tree/RUNERROR.LOG" ]; then mv "$tree/RUNERROR.LOG" "$work/$host.log"; fi
    names_of "$tree/c/pod/bullets" >"$work/$host.names"
    rm -rf "$tree/c/pod/bullets"
    mv "$work/before" "$tree/c/pod/bullets"
}

# Standard error with the tree's place on either host as ROOT, and each host part of a line
# (from "(host ") with "/" between components and in small letters.
host_parts='s|(host [^)]*)|\L&|; :a; s|\((host [^)]*\)\\|\1/|; ta'
errors_seen() {
    sed -e "s|$(printf '%s' "$windows_tree" | sed 's/[\\.]/\\&/g')|ROOT|g" -e "s|$tree|ROOT|g" \
        -e "$host_parts" "$1"
}

# same CASE WHAT FILE SED_SCRIPT: the Linux and the Windows FILE, each through SED_SCRIPT, are
# equal; a file that neither wrote is the same too.
same() {
    for host in linux windows; do
        if [ -f "$work/$host.$3" ]; then
            if [ "$3" = errors ]; then
                errors_seen "$work/$host.$3" >"$work/$host.$3.compared"
            else
                sed -e "$4" "$work/$host.$3" >"$work/$host.$3.compared"
            fi
        else
            echo "(none)" >"$work/$host.$3.compared"
        fi
    done
    if cmp -s "$work/linux.$3.compared" "$work/windows.$3.compared"; then
        echo "$1: same $2"
    else
        echo "$1: DIFFERENT $2:"
        diff "$work/linux.$3.compared" "$work/windows.$3.compared" | head -20 | cat -A
        failed=1
    fi
}

# compare CASE [ARGUMENT...]: both builds on the tree as it stands, and all they leave compared.
compare() {
    name=$1
    shift
    cases=$((cases + 1))
    run linux "$@"
    run windows "$@"
    echo "$name: exit code $(cat "$work/linux.status"), $(wc -l <"$work/linux.errors") lines" \
         "on standard error, RUNERROR.LOG $([ -f "$work/linux.log" ] && echo written || echo none)"
    same "$name" "exit code" status ''
    same "$name" "bulletin, but for the date line" bulletin '/As Of /d'
    same "$name" "bulletin's directory" names ''
    same "$name" "final screen, but for the time taken" screen 's/active for [0-9.]* seconds/active for/'
    same "$name" "RUNERROR.LOG, but for the time of the error" log '/^Time of error /d'
    same "$name" "standard error" errors ''
}

# The sample, as the README runs it, a new bulletin and then one in place of the last.
fresh_tree
compare "sample BBS" 'C:\POD\POSTPEAK.CFG'
cp "$work/linux.bulletin" "$bulletin"
compare "sample BBS, yesterday's bulletin replaced" 'C:\POD\POSTPEAK.CFG'

# The configuration as many editors save it and a sysop mistypes it: a byte order mark before
# the first comment, a blank after the bulletin's path, a misspelt keyword and a number that is
# none, fewer bases and net boards too.
fresh_tree
{
    printf '\357\273\277'
    sed -e 's/^\(OUTPUTFILE .*\)\r$/\1 \r/' "$config"
    printf 'USENET\r\nNUMBASES 3\r\nUSEECHOO\r\nTOPSL 50 ; all\r\n'
} >"$config.new"
mv "$config.new" "$config"
compare "configuration with a mark, a blank and mistakes" 'C:\POD\POSTPEAK.CFG'

# The usage screen, the days out of range and --help.
compare "usage screen"
fresh_tree
printf 'LASTLOG 300\r\n' >>"$config"
compare "days out of range" 'C:\POD\POSTPEAK.CFG'
compare "--help" --help

# Run-time errors, reported in RUNERROR.LOG: a node's directory on a drive with no mapping, the
# board file gone, the disk full when the bulletin is written, the bulletin that cannot be put in
# place (the name of a file that is no unnamed one on either host), with the old one kept.
fresh_tree
sed -e 's/^NODE2BBSDIR .*\r$/NODE2BBSDIR D:\\NODE2\\\r/' "$config" >"$config.new"
mv "$config.new" "$config"
BUILD=faults compare "a node on a drive with no mapping" 'C:\POD\POSTPEAK.CFG'
fresh_tree
mv "$tree/c/pod/msgs/mboards.dat" "$work/mboards.dat"
BUILD=faults compare "board file missing" 'C:\POD\POSTPEAK.CFG'
fresh_tree
printf "yesterday's bulletin\r\n" >"$bulletin"
BUILD=faults FAULT=flush:1:ENOSPC compare "disk full at the bulletin" 'C:\POD\POSTPEAK.CFG'
fresh_tree
BUILD=faults FAULT=rename:1:EXDEV compare "a bulletin not put in place" 'C:\POD\POSTPEAK.CFG'

# set_line KEYWORD VALUE: the configuration's line of KEYWORD says VALUE (bytes as printf's %b).
set_line() {
    value=$(printf '%b' "$2" | sed 's/[\\&|]/\\&/g')
    LC_ALL=C sed -e "s|^$1 .*\r\$|$1 $value\r|" "$config" >"$config.new"
    mv "$config.new" "$config"
}

# Names in code page 437, as the BBS writes them: a node directory that the emulator keeps in
# UTF-8 (as newer ones do) under a DOS name with an O umlaut, its logs' directory in it named so
# in STATUS.DAT too, and a bulletin named with an o umlaut, new and then in place of one the
# emulator keeps so.
fresh_tree
mv "$tree/c/pod/node2" "$tree/c/pod/N$(printf '\303\226')DE2"
set_line NODE2BBSDIR 'C:\\POD\\N\0231DE2'
LC_ALL=C sed -i 's/C:\\POD\\NODE2\\LOGS/C:\\POD\\N\x99DE2\\LOGS/' \
    "$tree/c/pod/N$(printf '\303\226')DE2/STATUS.DAT"
set_line OUTPUTFILE 'C:\\POD\\BULLETS\\T\0224P.ASC'
BULLETIN="$tree/c/pod/bullets/T*P.ASC" compare "code page 437 names" 'C:\POD\POSTPEAK.CFG'
printf "yesterday's bulletin\r\n" >"$tree/c/pod/bullets/T$(printf '\303\266')P.ASC"
BULLETIN="$tree/c/pod/bullets/T*P.ASC" \
    compare "code page 437 names, the bulletin replaced" 'C:\POD\POSTPEAK.CFG'

# DOS device names as the bulletin: NUL discards it, the others are no file to write, in any case
# and with any extension; a directory that is missing or is a device name is no directory, even
# where the host has a folder of that name.
for output in 'NUL.ASC' 'nul' 'CON' 'aux.asc' 'COM1.ASC' 'LPT9.TXT' 'PRN' 'NOSUCH\\NUL.ASC' \
    'CON\\TOPPOSTS.ASC'; do
    fresh_tree
    mkdir "$tree/c/pod/bullets/CON"
    set_line OUTPUTFILE "C:\\\\POD\\\\BULLETS\\\\$output"
    BUILD=faults compare "device name $output as the bulletin" 'C:\POD\POSTPEAK.CFG'
done

echo "$cases trees compared"
exit "$failed"
