#!/usr/bin/env bash
# capture-main-window.sh OUT.png [BUILD-FOLDER]
# Starts the built program on sample data under a private X display and saves a picture of its
# main window on the ledger page. Needs the targets tesourim and gerar_dados built in
# BUILD-FOLDER (build/ when omitted), Xvfb, xdotool and ImageMagick.
set -euo pipefail
OUT=${1:?uso: capture-main-window.sh SAIDA.png [PASTA-DO-BUILD]}
BUILD=${2:-build}
SIZE=${CAPTURE_SIZE:-1280x800}
for exe in tesourim gerar_dados; do
  [ -x "$BUILD/$exe" ] || { echo "falta $BUILD/$exe: compile-o antes" >&2; exit 2; }
done

WORK=$(mktemp -d /tmp/tesourim-capture.XXXXXX)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
export TMPDIR=$WORK/tmp
unset XDG_RUNTIME_DIR
mkdir -p "$TMPDIR" "$WORK/prog"

# A program folder of its own with a few hundred entries around today.
cp "$BUILD/tesourim" "$WORK/prog/tesourim"
"$BUILD/gerar_dados" "$WORK/prog/DIVIDAS.GDB" "${CAPTURE_ENTRIES:-2500}" >/dev/null

exec 5>"$WORK/display"
Xvfb -displayfd 5 -screen 0 "${SIZE}x24" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")" QT_QPA_PLATFORM=xcb

"$WORK/prog/tesourim" >"$WORK/program.log" 2>&1 &
PIDS+=($!)
win=
for _ in $(seq 1 300); do
  win=$(xdotool search --onlyvisible --name '^Tesourim Premium' 2>/dev/null | head -n1) || true
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "a janela principal não apareceu" >&2; cat "$WORK/program.log" >&2; exit 1; }
# Let the grid fit its columns and the status dialog (when shown) settle, then close any dialog
# over the main window.
sleep 2
for other in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
  [ "$other" = "$win" ] || xdotool windowunmap "$other" 2>/dev/null || true
done
# CAPTURE_MONTHS_BACK steps the month selector back (its left arrow) to a month with settled rows.
for _ in $(seq 1 "${CAPTURE_MONTHS_BACK:-0}"); do
  xdotool mousemove --window "$win" 407 44 click 1
  sleep 0.7
done
xdotool mousemove 0 0
sleep 0.5
import -window root "$OUT"
echo "$OUT"
