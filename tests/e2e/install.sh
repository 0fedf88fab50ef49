#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts every file a desktop expects in its place: the
# program, a valid desktop entry, the icon in the theme's sizes, the help pages and the manual.
source "$(dirname "$0")/common.sh"
BUILD=${2:?build folder}
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || { cat "$WORK/install.log"; fail "install failed"; }

expect=(
  bin/tesourim
  share/applications/tesourim.desktop
  share/icons/hicolor/scalable/apps/tesourim.svg
  share/doc/tesourim/ajuda/index.html
  share/doc/tesourim/ajuda/forum.html
  share/doc/tesourim/ajuda/dicas.png
  share/man/man1/tesourim.1.gz
)
sizes=(16 22 24 32 48 64 128 256)
for s in "${sizes[@]}"; do expect+=("share/icons/hicolor/${s}x${s}/apps/tesourim.png"); done
for f in "${expect[@]}"; do [ -s "$PREFIX/$f" ] || fail "missing $f"; done
[ -x "$PREFIX/bin/tesourim" ] || fail "the program is not executable"

# Each PNG is as large as the folder it is in says (width and height from its header).
for s in "${sizes[@]}"; do
  read -r w h < <(od -An -tu1 -j16 -N8 "$PREFIX/share/icons/hicolor/${s}x${s}/apps/tesourim.png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "icon ${s}x${s} is ${w}x${h}"
done

entry=$PREFIX/share/applications/tesourim.desktop
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx 'Exec=tesourim' "$entry" || fail "the desktop entry does not start tesourim"
grep -qx 'Icon=tesourim' "$entry" || fail "the desktop entry names another icon"
grep -q '^Categories=.*Office;' "$entry" && grep -q '^Categories=.*Finance;' "$entry" ||
  fail "the desktop entry is not under Office and Finance"

gzip -t "$PREFIX/share/man/man1/tesourim.1.gz" || fail "the manual page is not gzip"
zcat "$PREFIX/share/man/man1/tesourim.1.gz" | grep -q '^\.TH TESOURIM 1' || fail "not a manual page"
grep -q 'Guia do usuário' "$PREFIX/share/doc/tesourim/ajuda/index.html" || fail "not the user guide"
echo "install: ok"
