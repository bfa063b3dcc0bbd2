# Shared by the install tests: a scratch folder of the test's own (tests run in parallel), a
# failure that names what broke, and the runs that show an installed program plays.
# Sourced; BUILD is the build folder the test installs or packages from.
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/partyplace-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs what a user types (PROGRAM: a path, or a name on PATH) in FOLDER: --check must find every
# content file, and --shot must write its still below FOLDER (a relative --out), left in $still.
# Without DISPLAY the show renders off screen, as on a machine with no display at all.
expect_plays_in() {
  local folder=$1
  local program=$2
  local log
  log=$(mktemp "$scratch/run.XXXXXX")
  (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --check >"$log" 2>&1) ||
    fail "$program --check in $folder: $(tail -3 "$log")"
  (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --shot 4000 --out stills >"$log" 2>&1) ||
    fail "$program --shot 4000 in $folder: $(tail -3 "$log")"
  still="$folder/stills/shot_4000.png"
  file "$still" | grep -q 'PNG image data, 1024 x 768' || fail "$program --shot 4000 wrote no 1024x768 $still"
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
