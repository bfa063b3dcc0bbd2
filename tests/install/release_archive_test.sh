#!/usr/bin/env bash
# release_archive_test.sh BUILD: `cpack -G TGZ` makes one archive with one top folder that holds
# the stripped program beside data/, README.md and LICENSE, and nothing of the /usr layout; run
# in the unpacked folder, ./partyplace --check and --shot work.
BUILD=$1
source "$(dirname "$0")/lib.sh"

cpack -G TGZ --config "$BUILD/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack -G TGZ: $(tail -5 "$scratch/cpack.log")"
archives=("$scratch"/packages/*.tar.gz)
[[ ${#archives[@]} -eq 1 && -f ${archives[0]} ]] || fail "cpack made ${#archives[@]} archives"
mkdir "$scratch/unpacked"
tar -xzf "${archives[0]}" -C "$scratch/unpacked"

tops=("$scratch"/unpacked/*)
[[ ${#tops[@]} -eq 1 && -d ${tops[0]} ]] || fail "the archive has ${#tops[@]} top entries"
top=${tops[0]}
case "$(basename "$top")" in
  partyplace-*-Linux) ;;
  *) fail "the top folder is $(basename "$top")" ;;
esac
entries=$(cd "$top" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')
[ "$entries" = "LICENSE README.md data icons partyplace " ] || fail "the top folder holds: $entries"
[ -f "$top/data/msx/msx.mp3" ] || fail "data/ lacks the music"
[ ! -e "$top/data/.forged" ] || fail "the build's stamp is in the archive"
expect_stripped "$top/partyplace"

expect_plays_in "$top" ./partyplace
echo "the release archive plays where it is unpacked"
