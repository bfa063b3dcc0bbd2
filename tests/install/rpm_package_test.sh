#!/usr/bin/env bash
# rpm_package_test.sh BUILD: `cpack -G RPM` makes one package from the same install rules as the
# Debian package: `rpm -qpl` lists the same files under /usr (the program, its data, both links,
# the desktop files, the compressed manual page, the copyright), none of the folders it shares
# with other packages, and its requirements name the show's libraries.
BUILD=$1
source "$(dirname "$0")/lib.sh"

command -v rpmbuild >/dev/null || fail "rpmbuild is missing (scripts/install-deps --tests installs rpm)"
cpack -G RPM --config "$BUILD/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack -G RPM: $(tail -5 "$scratch/cpack.log")"
packages=("$scratch"/packages/*.rpm)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || fail "cpack made ${#packages[@]} .rpm files"
rpm=${packages[0]}

listing=$(rpm -qpl "$rpm")
for path in /usr/lib/partyplace/partyplace /usr/lib/partyplace/data/msx/msx.mp3 \
  /usr/bin/partyplace /usr/games/partyplace \
  /usr/share/applications/io.github.partyplace.Partyplace.desktop \
  /usr/share/icons/hicolor/64x64/apps/partyplace.png /usr/share/man/man6/partyplace.6.gz \
  /usr/share/doc/partyplace/copyright; do
  grep -qx -- "$path" <<<"$listing" || fail "the RPM lacks $path"
done
for shared in /usr /usr/bin /usr/games /usr/share/man /usr/share/man/man6 /usr/share/icons/hicolor; do
  ! grep -qx -- "$shared" <<<"$listing" || fail "the RPM claims the shared folder $shared"
done
outside=$(grep -v '^/usr/' <<<"$listing" || true)
[ -z "$outside" ] || fail "the RPM installs outside /usr: $outside"

requires=$(rpm -qp --requires "$rpm")
for library in libSDL2-2.0.so.0 libSDL2_mixer-2.0.so.0 libgtk-3.so.0 libIL.so.1 libGL.so.1; do
  grep -q "^$library" <<<"$requires" || fail "the RPM does not require $library: $requires"
done
echo "the RPM lists the install's files under /usr and requires the show's libraries"
