# Shared helpers for the Windows end-to-end tests: those of tests/e2e/lib.sh,
# the two build folders the tests take, and the Windows programs they bind.
# Source it (it turns on set -u), then call windows_e2e_setup.

. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# windows_e2e_setup LINUX_BIN_DIR WINDOWS_BIN_DIR [COMMAND...]: $linux_bin and
# $windows_bin are the two folders; every command named (wine when none is)
# must be installed; wine stays quiet; then e2e_init.
windows_e2e_setup() {
  local usage
  usage="usage: $(basename "$0") LINUX_BIN_DIR WINDOWS_BIN_DIR"
  linux_bin=${1:?$usage}
  windows_bin=${2:?$usage}
  shift 2
  [ $# -gt 0 ] || set -- wine
  local command
  for command in "$@"; do
    command -v "$command" >/dev/null || fail "$command is not installed"
  done
  export WINEDEBUG=-all
  e2e_init
}

# build_windows_program TEXT PROGRAM TITLE DATE: binds $E2E_DIR/TEXT with the
# Windows viewer into $E2E_DIR/PROGRAM, and puts console_feeder.exe beside it.
build_windows_program() {
  "$linux_bin/vuex-pack" build "$E2E_DIR/$1" -o "$E2E_DIR/$2" --viewer "$windows_bin/vuex.exe" \
    --title "$3" --date "$4" >/dev/null || fail "binding the Windows program failed"
  cp "$windows_bin/console_feeder.exe" "$E2E_DIR/"
}
