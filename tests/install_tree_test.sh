#!/bin/sh
# cmake --install into a DESTDIR, as a packager or a sysop would run it: the program, its manual
# pages, the documents and the examples land under the prefix given, with modes that do not
# depend on the installer's umask, and nothing of the tests or the sample comes along.
#   install_tree_test.sh CMAKE BUILD_DIR SOURCE_DIR MAN_SUFFIX
# MAN_SUFFIX is ".gz" when the build compresses the manual pages, empty otherwise.
set -eu
cmake=$1 build=$2 source=$3 man=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
prefix=/opt/postpeak
fail() { echo "install_tree_test: $*" >&2; exit 1; }

# A umask that would leave everything private, had the install left modes to it.
(umask 077 && DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix") >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "cmake --install failed"; }

doc=opt/postpeak/share/doc/postpeak
cat >"$work/expected" <<LIST
755 d opt
755 d opt/postpeak
755 d opt/postpeak/bin
755 f opt/postpeak/bin/postpeak
755 d opt/postpeak/share
755 d opt/postpeak/share/doc
755 d $doc
644 f $doc/CHANGELOG.md
644 f $doc/LICENSE
644 f $doc/README.md
755 d $doc/examples
644 f $doc/examples/postpeak.cfg
755 d $doc/examples/systemd
644 f $doc/examples/systemd/postpeak.service
644 f $doc/examples/systemd/postpeak.timer
755 d opt/postpeak/share/man
755 d opt/postpeak/share/man/man1
644 f opt/postpeak/share/man/man1/postpeak.1$man
755 d opt/postpeak/share/man/man5
644 f opt/postpeak/share/man/man5/postpeak.cfg.5$man
LIST
(cd "$root" && find . -mindepth 1 -printf '%m %y %P\n' | LC_ALL=C sort -k3) >"$work/found"
LC_ALL=C sort -k3 "$work/expected" >"$work/wanted"
diff -u "$work/wanted" "$work/found" || fail "the install tree differs (- wanted, + found)"

# The documents as they are in the sources; the manual pages readable by man.
for file in README.md CHANGELOG.md LICENSE; do
    cmp "$source/$file" "$root/$doc/$file" || fail "$file differs from the source"
done
cmp "$source/examples/postpeak.cfg" "$root/$doc/examples/postpeak.cfg" ||
    fail "postpeak.cfg differs from the source"
for page in man1/postpeak.1 man5/postpeak.cfg.5; do
    installed=$root/opt/postpeak/share/man/$page$man
    if [ -n "$man" ]; then
        gzip -dc "$installed" | cmp - "$build/man/$(basename "$page")" ||
            fail "$page$man does not unpack to the page made from its source"
    else
        cmp "$installed" "$build/man/$(basename "$page")" || fail "$page differs"
    fi
done

# The service starts the program where this install put it.
grep -qx "ExecStart=$prefix/bin/postpeak postpeak.cfg" "$root/$doc/examples/systemd/postpeak.service" ||
    fail "postpeak.service does not start $prefix/bin/postpeak"

# The installed program runs: with no argument it shows its usage screen and exits with 0.
status=0
"$root$prefix/bin/postpeak" >"$work/usage" 2>&1 </dev/null || status=$?
[ "$status" -eq 0 ] || fail "the installed postpeak exited with $status"
grep -q "POSTPEAK <Configuration File>" "$work/usage" || fail "no usage screen: $(cat "$work/usage")"
echo "install_tree_test: the install tree under $prefix is as expected"
