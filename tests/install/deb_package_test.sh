#!/usr/bin/env bash
# deb_package_test.sh BUILD: `cpack -G DEB` makes one package that lintian accepts without an
# error, that installs under /usr, depends on the libraries the show uses (read off the program,
# plus the GL libraries SDL opens itself), only suggests ffmpeg, and plays once unpacked:
# usr/bin/partyplace --check and --shot, run from another folder.
BUILD=$1
source "$(dirname "$0")/lib.sh"

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack -G DEB: $(tail -5 "$scratch/cpack.log")"
packages=("$scratch"/packages/*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || fail "cpack made ${#packages[@]} .deb files"
deb=${packages[0]}

depends=$(dpkg-deb -f "$deb" Depends)
# Each library the show needs at run time, as a package name at the start of a Depends entry.
needed=(libsdl2-2 libsdl2-mixer libgtk-3 libdevil libgl1 libegl1 libglu1)
for package in "${needed[@]}"; do
  grep -Eq "(^|, |\| )$package" <<<"$depends" || fail "Depends lacks $package: $depends"
done
! grep -q ffmpeg <<<"$depends" || fail "Depends names ffmpeg, which only --capture needs"
dpkg-deb -f "$deb" Suggests | grep -qw ffmpeg || fail "Suggests does not name ffmpeg"

listing=$(dpkg-deb -c "$deb" | awk '{ if (NF > 6) print $6, $7, $8; else print $6 }')
for path in ./usr/lib/partyplace/partyplace ./usr/lib/partyplace/data/msx/msx.mp3 \
  ./usr/share/applications/io.github.partyplace.Partyplace.desktop \
  ./usr/share/man/man6/partyplace.6.gz ./usr/share/doc/partyplace/LICENSE \
  ./usr/share/doc/partyplace/copyright ./usr/share/doc/partyplace/changelog.gz; do
  grep -qx -- "$path" <<<"$listing" || fail "the package lacks $path"
done
for link in bin games; do
  grep -qx -- "./usr/$link/partyplace -> ../lib/partyplace/partyplace" <<<"$listing" ||
    fail "usr/$link/partyplace is not the relative link: $(grep "$link/partyplace" <<<"$listing")"
done
outside=$(awk '{print $1}' <<<"$listing" | grep -v -e '^\./$' -e '^\./usr/' || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"

# Errors only: the tags lintian files as warnings or below are advice.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 ||
  fail "lintian: $(grep '^E:' "$scratch/lintian.log" | head -5)"

dpkg-deb -x "$deb" "$scratch/unpacked"
expect_stripped "$scratch/unpacked/usr/lib/partyplace/partyplace"
mkdir "$scratch/elsewhere"
expect_plays_in "$scratch/elsewhere" "$scratch/unpacked/usr/bin/partyplace"
echo "the Debian package depends on the show's libraries and plays unpacked"
