#!/usr/bin/env bash
# Builds the Debian package, checks its fields and contents, installs it into
# a fresh root with dpkg --root and runs vuex-pack build and a bound document
# from there. lintian checks the package where it is installed.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/vuex_*.deb)

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vuex ] || fail "package name $(field Package)"
[ -n "$(field Version)" ] || fail "no version"
[ -n "$(field Description)" ] || fail "no description"
depends=$(field Depends)
grep -q 'libstdc++6' <<<"$depends" || fail "vuex-pack's libraries are not in Depends: $depends"
# A static viewer needs no shared library of its own.
dynamic=$(readelf -d "$build/bin/vuex")
if ! grep -q NEEDED <<<"$dynamic"; then
  grep -Eq 'ncurses|tinfo' <<<"$depends" && fail "Depends names the viewer's libraries: $depends"
fi

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in bin/vuex bin/vuex-pack bin/vuexdoc share/man/man1/vuex.1.gz share/man/man1/vuex-pack.1.gz share/man/man1/vuexdoc.1.gz \
         share/doc/vuex/copyright share/doc/vuex/LICENSE share/doc/vuex/THIRD-PARTY; do
  grep -qx "\./${prefix#/}/$f" <<<"$contents" || fail "$prefix/$f is not in the package"
done
# The copyright file is in Debian's machine-readable format and carries the
# project's licence word for word, and names every library the static viewer
# carries.
dpkg-deb -x "$deb" "$work/unpacked"
copyright=$work/unpacked$prefix/share/doc/vuex/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file does not start with the format line: $(head -n 1 "$copyright")"
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
licence=$(sed -n '/^License: Expat$/,/^$/{/^ /p}' "$copyright" | sed 's/^ //; s/^\.$//')
[ "$licence" = "$(sed -n '/^Permission/,$p' "$source/LICENSE")" ] ||
  fail "the copyright file's Expat text is not LICENSE's"
for part in "GNU C Library" libstdc++ libgcc ncurses; do
  grep -q "$part" "$copyright" || fail "the copyright file does not name $part"
done

if command -v lintian >/dev/null; then
  # Only errors count. A package for /usr/local is not one for the archive:
  # lintian finds its copyright file, overrides and changelog only under /usr.
  suppress=()
  [ "$prefix" = /usr ] ||
    suppress+=(dir-in-usr-local file-in-usr-local no-copyright-file no-changelog statically-linked-binary embedded-library)
  # A sanitizer build's viewer is neither static nor stripped (and vuexdoc,
  # which carries its document behind the ELF image, is never stripped).
  grep -q NEEDED <<<"$dynamic" && suppress+=(unstripped-binary-or-object)
  options=()
  [ ${#suppress[@]} -eq 0 ] || options=(--suppress-tags "$(IFS=,; echo "${suppress[*]}")")
  errors=$(lintian "${options[@]}" "$deb" 2>/dev/null | grep '^E:' || true)
  [ -z "$errors" ] || fail "lintian: $errors"
fi

root=$work/root
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-depends --force-script-chrootless --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg --root -i"; }
  status=$(dpkg --root="$root" -s vuex) || fail "dpkg -s"
  grep -q '^Status: install ok installed' <<<"$status" || fail "dpkg does not list vuex as installed: $status"
else
  # dpkg installs as root only; without it the package's files are unpacked.
  echo "not root: unpacking with dpkg-deb -x instead of installing with dpkg --root"
  dpkg-deb -x "$deb" "$root"
fi

bin=$root$prefix/bin
printf 'From the package\n' > "$work/notes.txt"
"$bin/vuex-pack" build "$work/notes.txt" -o "$work/notes" || fail "vuex-pack build from the package"
usage=$("$work/notes" /?) || fail "the bound document does not run"
grep -q 'Command syntax' <<<"$usage" || fail "the bound document printed: $usage"
echo "package test passed"
