#!/usr/bin/env bash
# Signed Windows programs: a viewer signed with osslsigncode and a
# self-signed certificate is bound by the Linux vuex-pack; the bound program
# carries no signature entry and a right PE checksum, signs and verifies, runs
# under wine, and `patch` says that its signature must be made again.
# Skips with a message where osslsigncode, openssl or the Windows viewer is missing.
# Usage: signed_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR

set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"

linux_bin=${1:?usage: signed_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR}
windows_bin=${2:?usage: signed_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR}
skip() { echo "skip: $*"; exit 0; }
for tool in osslsigncode openssl python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -f "$windows_bin/vuex.exe" ] || skip "no Windows viewer in $windows_bin (make windows)"
[ -x "$linux_bin/vuex-pack" ] || fail "no vuex-pack in $linux_bin"
linux_bin=$(cd "$linux_bin" && pwd)
windows_bin=$(cd "$windows_bin" && pwd)
export WINEDEBUG=-all
e2e_init
cd "$E2E_DIR" || fail "cannot enter $E2E_DIR"

pack() { "$linux_bin/vuex-pack" "$@"; }
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 -subj "/CN=VUEX test signer" \
  >openssl.log 2>&1 || fail "openssl cannot make a certificate: $(tail -n 1 openssl.log)"
sign() { osslsigncode sign -certs cert.pem -key key.pem -in "$1" -out "$2" >sign.log 2>&1 || fail "signing $1: $(cat sign.log)"; }
verifies() { osslsigncode verify -CAfile cert.pem "$1" >verify.log 2>&1; }

# The certificate table's entry (offset and size) and whether the stored PE
# checksum is the one the file's bytes give, computed here on its own.
pe_fields() {
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
optional = pe + 24
magic = struct.unpack_from("<H", data, optional)[0]
entry = optional + (96 if magic == 0x10B else 112) + 4 * 8
field = optional + 64
words = bytearray(data)
words[field:field + 4] = bytes(4)
if len(words) % 2:
    words.append(0)
total = 0
for (word,) in struct.iter_unpack("<H", bytes(words)):
    total += word
    total = (total & 0xFFFF) + (total >> 16)
stored = struct.unpack_from("<I", data, field)[0]
offset, size = struct.unpack_from("<II", data, entry)
print(offset, size, "right" if stored == total + len(data) else "wrong")
EOF
}
info_value() { pack info "$1" | sed -n "s/^$2: //p"; }

for i in $(seq 1 1000); do printf 'Line %d of the signed document\n' "$i"; done >doc.txt
text_bytes=$(($(wc -c <doc.txt) + 1000 + 1))  # CR LF for LF, then byte 26

cp "$windows_bin/vuex.exe" vuex.exe || fail "cannot copy the Windows viewer"
sign vuex.exe signed-vuex.exe
verifies signed-vuex.exe || fail "the signed viewer does not verify: $(cat verify.log)"
read -r _ viewer_table _ <<<"$(pe_fields signed-vuex.exe)"
expect_eq "$(info_value signed-vuex.exe signature)" "present ($viewer_table bytes)" "info's signature of the signed viewer"
expect_eq "$(info_value signed-vuex.exe document)" "none" "info's document of the signed viewer"
pass "a signed viewer verifies, and info shows its signature and no document"

pack build doc.txt -o DOC.EXE --viewer signed-vuex.exe --title "Signed" --date 12/20/26 2>build.log ||
  fail "binding the signed viewer: $(cat build.log)"
expect_eq "$(pe_fields DOC.EXE)" "0 0 right" "the bound program's signature entry and checksum"
expect_eq "$(info_value DOC.EXE text_bytes)" "$text_bytes" "info's text_bytes of the bound program"
expect_eq "$(info_value DOC.EXE signature)" "none" "info's signature of the bound program"
pass "binding drops the viewer's signature and makes the checksum anew"

sign DOC.EXE SIGNED.EXE
verifies SIGNED.EXE || fail "the bound program signed after binding does not verify: $(cat verify.log)"
read -r _ table checksum <<<"$(pe_fields SIGNED.EXE)"
expect_eq "$checksum" "right" "the checksum of the signed program"
expect_eq "$(info_value SIGNED.EXE text_bytes)" "$text_bytes" "info's text_bytes of the signed program"
expect_eq "$(info_value SIGNED.EXE signature)" "present ($table bytes), made after binding" \
  "info's signature of the signed program"
pass "the bound program signs and verifies, and info counts the text alone"

if command -v wine >/dev/null; then
  start_pane 80 25 wine SIGNED.EXE
  wait_for_row 25 "^==Signed .* Line +1: +1000 Col" 30
  expect_row 2 "^Line 1 of the signed document" "the first line on the screen"
  send Escape
  expect_eq "$(exit_status 20)" 0 "status after Esc"
  pass "the signed program shows its 1000 lines under wine"
else
  echo "skip: wine is not installed; the signed program is not run"
fi

cp SIGNED.EXE PATCHED.EXE
pack patch PATCHED.EXE --title "Patched" 2>patch.log || fail "patch of the signed program failed: $(cat patch.log)"
grep -q "PATCHED.EXE: the code signature no longer matches the patched program; sign it again" patch.log ||
  fail "patch of a signed program said: $(cat patch.log)"
read -r _ _ checksum <<<"$(pe_fields PATCHED.EXE)"
expect_eq "$checksum" "right" "the checksum after patch"
verifies PATCHED.EXE && fail "the patched program still verifies: the warning would be wrong"
sign PATCHED.EXE RESIGNED.EXE
verifies RESIGNED.EXE || fail "the patched program signed again does not verify: $(cat verify.log)"
expect_eq "$(info_value RESIGNED.EXE title)" "Patched" "the title of the program signed again"
pass "patch of a signed program warns, keeps the checksum right, and the program signs again"
