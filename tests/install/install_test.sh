#!/usr/bin/env bash
# Installs into a DESTDIR, binds a document with the installed vuex-pack (the
# viewer found without --viewer), runs it, and uninstalls again.
set -euo pipefail
build=$1
root=$(mktemp -d)
# The build's own install manifest belongs to the last real install: kept.
manifest=$build/install_manifest.txt
[ -f "$manifest" ] && cp "$manifest" "$root/manifest.kept"
restore() {
  if [ -f "$root/manifest.kept" ]; then cp "$root/manifest.kept" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$root"
}
trap restore EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
DESTDIR=$root cmake --install "$build" >/dev/null
bin=$root$prefix/bin
for f in bin/vuex bin/vuex-pack bin/vuexdoc share/man/man1/vuex.1.gz share/man/man1/vuex-pack.1.gz share/man/man1/vuexdoc.1.gz \
         share/doc/vuex/LICENSE share/doc/vuex/THIRD-PARTY; do
  [ -e "$root$prefix/$f" ] || fail "$prefix/$f is not installed"
done
# The licence and the notices are the project's own files, unchanged.
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
for f in LICENSE THIRD-PARTY; do
  cmp -s "$source/$f" "$root$prefix/share/doc/vuex/$f" || fail "the installed $f differs from $source/$f"
done
# Debian's copyright file belongs to the package alone.
[ ! -e "$root$prefix/share/doc/vuex/copyright" ] || fail "make install put Debian's copyright file in place"
[ -x "$bin/vuex-pack" ] && [ -x "$bin/vuex" ] || fail "the programs are not executable"
# Outputs are taken whole before they are searched: grep -q in a pipe could
# end the writer early.
page=$(MANWIDTH=80 man -l "$root$prefix/share/man/man1/vuexdoc.1.gz") || fail "man vuexdoc"
grep -q 'vuex-pack(1)' <<<"$page" || fail "man vuexdoc shows another page"

printf 'Installed\nfrom a DESTDIR\n' > "$root/notes.txt"
"$bin/vuex-pack" build "$root/notes.txt" -o "$root/notes" --title "Installed" ||
  fail "the installed vuex-pack did not find a viewer"
info=$("$bin/vuex-pack" info "$root/notes") || fail "info of the bound document"
grep -qx 'lines: 2' <<<"$info" || fail "info of the bound document: $info"
usage=$("$root/notes" /?) || fail "the bound document does not run"
grep -q 'Command syntax' <<<"$usage" || fail "the bound document printed: $usage"
usage=$("$bin/vuexdoc" /?) || fail "the installed vuexdoc does not run"
grep -q 'Command syntax' <<<"$usage" || fail "the installed vuexdoc printed: $usage"

# Moved away from its viewer, it finds the installed one or says where it looked.
mkdir "$root/alone"
cp "$bin/vuex-pack" "$root/alone/"
if [ -f "$prefix/bin/vuex" ]; then
  "$root/alone/vuex-pack" build "$root/notes.txt" -o "$root/alone/notes" || fail "the installed viewer was not taken"
else
  err=$("$root/alone/vuex-pack" build "$root/notes.txt" -o "$root/alone/notes" 2>&1) && fail "built without a viewer"
  grep -q "cannot find the viewer (no $prefix/bin/vuex or $root/alone/vuex)" <<<"$err" || fail "message: $err"
  "$root/alone/vuex-pack" build "$root/notes.txt" -o "$root/alone/notes" --viewer "$bin/vuex" || fail "--viewer"
fi

# --target web looks for the web viewer page where make install puts it.
if [ -f "$prefix/share/vuex/vuex.html" ]; then
  "$root/alone/vuex-pack" build "$root/notes.txt" -o "$root/alone/notes.html" --target web ||
    fail "the installed web viewer page was not taken"
else
  err=$("$root/alone/vuex-pack" build "$root/notes.txt" -o "$root/alone/notes.html" --target web 2>&1) &&
    fail "built a page without a web viewer"
  grep -qF "cannot find the web viewer vuex.html (no $root/alone/vuex.html, $prefix/share/vuex/vuex.html," <<<"$err" ||
    fail "message of --target web: $err"
fi

DESTDIR=$root cmake --build "$build" --target uninstall >/dev/null
left=$(find "$root$prefix" -type f -o -type l | wc -l)
[ "$left" -eq 0 ] || fail "uninstall left $left files: $(find "$root$prefix" -type f -o -type l)"
echo "install test passed"
