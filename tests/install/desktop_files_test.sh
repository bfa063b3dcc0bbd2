#!/usr/bin/env bash
# desktop_files_test.sh BUILD FORGE: what an install gives the desktop. The desktop entry and the
# metainfo pass their validators and name each other and the icon; the metainfo's newest release
# is the program's version; each icon is a PNG of its size, the same bytes as a fresh forge run;
# the manual page renders without a warning and has an entry for every option of --help.
BUILD=$1
FORGE=$2
source "$(dirname "$0")/lib.sh"

root="$scratch/prefix"
cmake --install "$BUILD" --prefix "$root" >"$scratch/install.log"
app=io.github.partyplace.Partyplace
desktop="$root/share/applications/$app.desktop"
metainfo="$root/share/metainfo/$app.metainfo.xml"
manual="$root/share/man/man6/partyplace.6.gz"

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app.desktop"
grep -qx 'Exec=partyplace' "$desktop" || fail "the desktop entry does not start partyplace"
grep -qx 'Icon=partyplace' "$desktop" || fail "the desktop entry names another icon"
# Docks and task switchers find the entry by the window's class, which the program sets.
grep -qx 'StartupWMClass=partyplace' "$desktop" || fail "the desktop entry names no window class"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $app.metainfo.xml"
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app.desktop"
version=$("$root/bin/partyplace" --version | awk '{print $2}')
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is $newest, the program is $version"

"$FORGE" --icons "$scratch/icons" >/dev/null || fail "forge --icons failed"
for size in 48 64 128 256; do
  icon="share/icons/hicolor/${size}x${size}/apps/partyplace.png"
  file "$root/$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "$icon is not a ${size}x${size} PNG with alpha: $(file -b "$root/$icon")"
  cmp -s "$root/$icon" "$scratch/icons/${icon#share/icons/}" ||
    fail "$icon differs from a fresh forge run"
done

rendered="$scratch/manual.txt"
MANWIDTH=80 man --warnings -l "$manual" >"$rendered" 2>"$scratch/manual.warnings" ||
  fail "man -l cannot render partyplace.6"
[ ! -s "$scratch/manual.warnings" ] || fail "partyplace.6: $(head -3 "$scratch/manual.warnings")"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' ENVIRONMENT FILES; do
  grep -qx "$heading" "$rendered" || fail "partyplace.6 has no $heading section"
done
for variable in SDL_VIDEODRIVER SDL_AUDIODRIVER; do
  grep -q "^       $variable" "$rendered" || fail "partyplace.6 has no entry for $variable"
done
# An entry is a tagged paragraph of OPTIONS whose tag names the option: "--out DIR",
# "-h, --help", "--from MS, --to MS".
tags=$(sed -n '/^OPTIONS$/,/^EXIT STATUS$/p' "$rendered" | grep '^       [^ ]')
options=$("$root/bin/partyplace" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "partyplace --help lists no options"
for option in $options; do
  grep -q -- "^       \(.*, \)\?$option\b" <<<"$tags" || fail "partyplace.6 has no entry for $option"
done
echo "desktop entry, metainfo, icons and manual page pass"
