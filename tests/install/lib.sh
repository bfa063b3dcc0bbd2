# Shared by the install tests: a scratch folder of the test's own (tests run in parallel), a
# failure that names what broke, and the two runs that show an installed program plays.
# Sourced; BUILD is the build folder the test installs or packages from.
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/partyplace-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Plays what a user runs (a path or a name on PATH) from a folder that is not the program's:
# --check must find every content file, and --shot must write its still. Without DISPLAY the
# show renders off screen, as it does on a machine with no display at all.
expect_plays_from_elsewhere() {
  local program=$1
  local elsewhere
  elsewhere=$(mktemp -d "$scratch/elsewhere.XXXXXX")
  (cd "$elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --check >"$elsewhere/check.log" 2>&1) ||
    fail "$program --check from $elsewhere: $(tail -3 "$elsewhere/check.log")"
  (cd "$elsewhere" &&
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" --shot 4000 --out stills >"$elsewhere/shot.log" 2>&1) ||
    fail "$program --shot 4000: $(tail -3 "$elsewhere/shot.log")"
  file "$elsewhere/stills/shot_4000.png" | grep -q 'PNG image data, 1024 x 768' ||
    fail "$program --shot 4000 wrote no 1024x768 PNG into $elsewhere/stills"
  still="$elsewhere/stills/shot_4000.png"
}

# An installed program carries no symbol table or debug info.
expect_stripped() {
  local report
  report=$(file -L "$1")
  case "$report" in
    *"not stripped"* | *"with debug_info"*) fail "not stripped: $report" ;;
    *", stripped"*) ;;
    *) fail "not an executable: $report" ;;
  esac
}
