#!/bin/sh
# The Debian package that cpack -G DEB makes from the build tree: its control fields, its files
# with their modes and owners, and the program unpacked from it (dpkg -x into a scratch folder,
# never installed on the machine) showing its usage screen and its version.
# The cron lines that the README and postpeak(1) document are run against the unpacked tree.
#   package_test.sh CPACK BUILD_DIR MAN_SUFFIX SOURCE_DIR
# Exits with 77 (a skip) when the machine lacks the Debian tools.
set -eu
cpack=$1 build=$2 man=$3 source=$4

for tool in dpkg-deb dpkg-shlibdeps dpkg; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "package_test: skipped: $tool is not installed (Debian: dpkg, dpkg-dev)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

# Under a umask that would make every folder private, had the install left modes to it.
(umask 077 && "$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake") >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$work/out/postpeak_2.2_$arch.deb
[ -f "$deb" ] || { ls "$work/out"; fail "no postpeak_2.2_$arch.deb"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = postpeak ] || fail "Package: $(field Package)"
[ "$(field Version)" = 2.2 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = comm ] || fail "Section: $(field Section)"
[ "$(field Maintainer)" = "The PostPeak developers <postpeak@example.org>" ] ||
    fail "Maintainer: $(field Maintainer)"
# Computed from the program's libraries: the C library at least.
field Depends | grep -q 'libc6 (>= ' || fail "Depends: $(field Depends)"
field Description | head -n 1 | grep -q 'P.O.D. BBS' || fail "Description: $(field Description)"

doc=./usr/share/doc/postpeak
cat >"$work/expected" <<LIST
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/postpeak
-rwxr-xr-x root/root ./usr/bin/postpeak-show
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root $doc/
-rw-r--r-- root/root $doc/CHANGELOG.md
-rw-r--r-- root/root $doc/LICENSE
-rw-r--r-- root/root $doc/README.md
-rw-r--r-- root/root $doc/changelog.gz
-rw-r--r-- root/root $doc/copyright
drwxr-xr-x root/root $doc/examples/
-rw-r--r-- root/root $doc/examples/postpeak.cfg
drwxr-xr-x root/root $doc/examples/systemd/
-rw-r--r-- root/root $doc/examples/systemd/postpeak.service
-rw-r--r-- root/root $doc/examples/systemd/postpeak.timer
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/postpeak.1$man
-rw-r--r-- root/root ./usr/share/man/man1/postpeak-show.1$man
drwxr-xr-x root/root ./usr/share/man/man5/
-rw-r--r-- root/root ./usr/share/man/man5/postpeak.cfg.5$man
LIST
# Mode, owner and name of each entry, the top folder left out.
dpkg-deb -c "$deb" | awk '$6 != "./" { print $1, $2, $6 }' | LC_ALL=C sort -k3 >"$work/found"
LC_ALL=C sort -k3 "$work/expected" >"$work/wanted"
diff -u "$work/wanted" "$work/found" || fail "the package's files differ (- wanted, + found)"

dpkg -x "$deb" "$work/root"
grep -qx "ExecStart=/usr/bin/postpeak postpeak.cfg" \
    "$work/root/usr/share/doc/postpeak/examples/systemd/postpeak.service" ||
    fail "postpeak.service does not start /usr/bin/postpeak"
status=0
"$work/root/usr/bin/postpeak" >"$work/usage" 2>&1 </dev/null || status=$?
[ "$status" -eq 0 ] || fail "the unpacked postpeak exited with $status"
grep -q "POSTPEAK <Configuration File>" "$work/usage" || fail "no usage screen: $(cat "$work/usage")"
status=0
(cd "$work" && "$work/root/usr/bin/postpeak" --version) >"$work/version" 2>&1 </dev/null || status=$?
[ "$status" -eq 0 ] || fail "the unpacked postpeak --version exited with $status"
grep -Eqx 'postpeak 2\.2( \(commit [0-9a-f]+\))?' "$work/version" ||
    fail "postpeak --version printed: $(cat "$work/version")"
status=0
"$work/root/usr/bin/postpeak-show" --version >"$work/show-version" 2>&1 </dev/null || status=$?
[ "$status" -eq 0 ] && grep -qx 'postpeak-show 2\.2' "$work/show-version" ||
    fail "the unpacked postpeak-show --version ($status) printed: $(cat "$work/show-version")"
sh "$(dirname "$0")/cron_lines.sh" "$source" "$build" "$work/root" ||
    fail "a documented cron line fails with the package's /usr/bin/postpeak"
echo "package_test: $(basename "$deb") holds what it should, and its postpeak runs: $(cat "$work/version")"
