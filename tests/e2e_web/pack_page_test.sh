#!/usr/bin/env bash
# The Linux vuex-pack on the web build's real page: --target web and
# --viewer bind the same page; info, patch and extract read and write it;
# only the payload changes; the program file in it unpacks with the
# browser's DecompressionStream (node's) to the same bytes, and its module up
# to the image end is valid wasm; a damaged page is refused with nothing
# written; a page named without .html is warned of.
# Usage: pack_page_test.sh LINUX_BIN_DIR WEB_BIN_DIR
set -u

linux_bin=${1:?usage: pack_page_test.sh LINUX_BIN_DIR WEB_BIN_DIR}
web_bin=${2:?usage: pack_page_test.sh LINUX_BIN_DIR WEB_BIN_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
pack="$linux_bin/vuex-pack"
viewer="$web_bin/vuex.html"
[ -x "$pack" ] || fail "no $pack (make builds it)"
[ -f "$viewer" ] || fail "no $viewer (make web builds it)"
command -v node >/dev/null || fail "node is not installed"
dir=$(mktemp -d "${TMPDIR:-/tmp}/vuex-pack-page.XXXXXX")
trap 'rm -rf "$dir"' EXIT

printf 'Release notes\nsecond line, caf\xc3\xa9\n\nlast\n' >"$dir/notes.txt"
"$pack" build "$dir/notes.txt" -o "$dir/notes.html" --viewer "$viewer" --title Notes --date 12/20/26 \
  2>"$dir/err" || fail "build --viewer: $(cat "$dir/err")"
[ ! -s "$dir/err" ] || fail "build --viewer warned: $(cat "$dir/err")"
# --target web finds the page in the web build beside the Linux build tree.
if [ "$(cd "$linux_bin/../.." && pwd)" = "$(cd "$web_bin/../.." && pwd)" ]; then
  "$pack" build "$dir/notes.txt" -o "$dir/target.html" --target web --name NOTES --title Notes --date 12/20/26 ||
    fail "build --target web"
  cmp -s "$dir/notes.html" "$dir/target.html" || fail "--target web bound another page than --viewer $viewer"
  pass "--target web takes $viewer"
else
  echo "note: the web build is not beside the Linux build; --target web is not tried"
fi

info=$("$pack" info "$dir/notes.html") || fail "info: $info"
grep -qx "name: NOTES" <<<"$info" || fail "info: $info"
grep -qx "lines: 4" <<<"$info" || fail "info: $info"
grep -q "^web_page: program file of [0-9]* bytes, gzip-compressed to [0-9]*$" <<<"$info" || fail "info: $info"
viewer_info=$("$pack" info "$viewer") || fail "info of the viewer page: $viewer_info"
grep -qx "document: none" <<<"$viewer_info" || fail "info of the viewer page: $viewer_info"
image_end=$(sed -n 's/^image_end: //p' <<<"$info")
[ "$image_end" = "$(sed -n 's/^image_end: //p' <<<"$viewer_info")" ] || fail "the bound page's image ends elsewhere"
pass "info reads the viewer page and the bound page"

"$pack" patch "$dir/notes.html" --title "Web notes" --options /MONO || fail "patch"
info=$("$pack" info "$dir/notes.html")
grep -qx "title: Web notes" <<<"$info" || fail "patched info: $info"
grep -qx "options: . /MONO" <<<"$info" || fail "patched info: $info"
expected=$(printf 'Release notes\nsecond line, caf\xc3\xa9\n\nlast')
[ "$("$pack" extract "$dir/notes.html")" = "$expected" ] || fail "extract: $("$pack" extract "$dir/notes.html")"
pass "patch and extract a page"

# Outside the payload the page is the viewer's; the payload unpacks in node
# as the page's loader unpacks it, to the program file vuex-pack extracts
# from, whose module up to the image end is valid wasm and is the viewer's
# but for the defaults block.
node - "$viewer" "$dir/notes.html" "$image_end" <<'NODE' || fail "the page as a browser reads it"
const fs = require("fs");
const opening = '<script type="application/octet-stream" id="vuex-program">';
function parts(path) {
  const page = fs.readFileSync(path, "latin1");
  const begin = page.indexOf(opening) + opening.length;
  const end = page.indexOf("</script>", begin);
  if (page.indexOf(opening, begin) !== -1) throw new Error(path + ": two payload elements");
  return {before: page.slice(0, begin), payload: page.slice(begin, end), after: page.slice(end)};
}
async function unpacked(payload) {
  const bytes = Uint8Array.from(atob(payload), (c) => c.charCodeAt(0));
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
(async () => {
  const viewer = parts(process.argv[2]), page = parts(process.argv[3]);
  const imageEnd = Number(process.argv[4]);
  if (viewer.before !== page.before || viewer.after !== page.after) throw new Error("the page outside the payload changed");
  if (/\s/.test(page.payload)) throw new Error("the payload is not one line");
  const a = await unpacked(viewer.payload), b = await unpacked(page.payload);
  if (!WebAssembly.validate(b.subarray(0, imageEnd))) throw new Error("the module up to the image end is no valid wasm");
  let differing = [];
  for (let i = 0; i < imageEnd; ++i) if (a[i] !== b[i]) differing.push(i);
  if (differing.length === 0 || differing[differing.length - 1] - differing[0] >= 112)
    throw new Error("the module differs from the viewer's beyond the defaults block: " + differing.length + " bytes");
  if (b.length <= imageEnd) throw new Error("nothing is bound behind the image");
})().catch((error) => { console.error(error.message); process.exit(1); });
NODE
pass "the page outside its one-line payload is the viewer's; the payload unpacks as a browser unpacks it"

# A damaged page: refused, and nothing written.
python3 - "$dir/notes.html" "$dir/damaged.html" <<'PY'
import sys
page = open(sys.argv[1], encoding="latin-1").read()
at = page.index('id="vuex-program">') + len('id="vuex-program">')
open(sys.argv[2], "w", encoding="latin-1").write(page[:at] + page[at:at + 400] + page[page.index("</script>", at):])
PY
cp "$dir/damaged.html" "$dir/damaged.before"
for command in "info" "extract -o $dir/out.txt" "patch --title X"; do
  # shellcheck disable=SC2086
  if "$pack" $command "$dir/damaged.html" 2>"$dir/err" >/dev/null; then fail "$command took a damaged page"; fi
  grep -qx "vuex-pack: $dir/damaged.html: the page's program payload is cut short: its gzip data ends early" "$dir/err" ||
    fail "$command of a damaged page: $(cat "$dir/err")"
  cmp -s "$dir/damaged.html" "$dir/damaged.before" || fail "$command changed the damaged page"
done
[ ! -e "$dir/out.txt" ] || fail "extract wrote a text from a damaged page"
pass "a damaged page is refused with what is damaged, and nothing is written"

"$pack" build "$dir/notes.txt" -o "$dir/notes" --viewer "$viewer" 2>"$dir/err" || fail "build -o notes"
grep -qx "vuex-pack: warning: $dir/notes is a web page, and its name does not end in .html or .htm: a browser may show it as text instead of opening it as a page" "$dir/err" ||
  fail "no warning of a page without .html: $(cat "$dir/err")"
pass "a page named without .html is warned of"
