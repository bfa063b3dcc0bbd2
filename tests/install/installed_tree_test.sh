#!/usr/bin/env bash
# installed_tree_test.sh BUILD prefix|destdir: `cmake --install` into a scratch prefix (or
# under DESTDIR with prefix /usr/local), then checks the tree's layout, the stripped program
# and its relative link, and that the link plays from another folder, found on PATH. With
# prefix, the installed program's still must equal the build's own.
BUILD=$1
MODE=$2
source "$(dirname "$0")/lib.sh"

case "$MODE" in
  prefix)
    root="$scratch/prefix"
    cmake --install "$BUILD" --prefix "$root" >"$scratch/install.log"
    ;;
  destdir)
    DESTDIR="$scratch/stage" cmake --install "$BUILD" --prefix /usr/local >"$scratch/install.log"
    root="$scratch/stage/usr/local"
    ;;
  *) fail "unknown mode $MODE" ;;
esac

app=io.github.partyplace.Partyplace
expected=(
  lib/partyplace/partyplace
  lib/partyplace/data/2d/scroll.jpg
  lib/partyplace/data/msx/msx.mp3
  lib/partyplace/data/scenes/partyplace.sgo
  lib/partyplace/data/cam_routes/00_creditsy/cameras_time.cfg
  lib/partyplace/data/image_anims/plimb/plimb_000.jpg
  "share/applications/$app.desktop"
  "share/metainfo/$app.metainfo.xml"
  share/icons/hicolor/48x48/apps/partyplace.png
  share/icons/hicolor/64x64/apps/partyplace.png
  share/icons/hicolor/128x128/apps/partyplace.png
  share/icons/hicolor/256x256/apps/partyplace.png
  share/man/man6/partyplace.6.gz
  share/doc/partyplace/README.md
  share/doc/partyplace/LICENSE
  share/doc/partyplace/copyright
  share/doc/partyplace/changelog.gz
)
for path in "${expected[@]}"; do
  [ -f "$root/$path" ] || fail "missing from the install: $path"
done
# The release archive's layout and the build's stamp stay out of an install.
for path in partyplace data README.md LICENSE lib/partyplace/data/.forged; do
  [ ! -e "$root/$path" ] || fail "does not belong in the install: $path"
done

for link in bin/partyplace games/partyplace; do
  [ -L "$root/$link" ] || fail "$link is not a link"
  target=$(readlink "$root/$link")
  [ "$target" = "../lib/partyplace/partyplace" ] || fail "$link links to $target"
done
expect_stripped "$root/lib/partyplace/partyplace"

mkdir "$scratch/elsewhere"
PATH="$root/bin:$PATH" expect_plays_in "$scratch/elsewhere" partyplace

if [ "$MODE" = prefix ]; then
  reference="$scratch/reference"
  env -u DISPLAY -u WAYLAND_DISPLAY "$BUILD/partyplace" --shot 4000 --out "$reference" \
    >"$scratch/reference.log" 2>&1 || fail "the build's program: $(tail -3 "$scratch/reference.log")"
  cmp -s "$still" "$reference/shot_4000.png" ||
    fail "the installed program's still differs from the build's"
fi
echo "installed tree ($MODE) plays from another folder"
