#!/usr/bin/env bash
# reminders-screenshot.sh OUT-FOLDER [BUILD-FOLDER]
# Runs the built program on sample data under a private X display and session bus, with a window
# manager (openbox), a tray (trayer) and a notification server (dunst), and saves three pictures in
# OUT-FOLDER: the reminders' notification of the day (notification.png), the tray icon's tooltip
# (tray-tooltip.png) and menu (tray-menu.png) and the list "Contas a vencer" (contas-a-vencer.png).
# For a look by hand: needs the targets tesourim and gerar_dados built in BUILD-FOLDER (build/ when
# omitted), Xvfb, dbus-daemon, openbox, trayer, dunst, xdotool and ImageMagick. CAPTURE_SCREEN sets
# the display's size (1366x768x24 by default); CAPTURE_WM=none leaves the window manager out.
set -euo pipefail
OUT=$(realpath -m "${1:?uso: reminders-screenshot.sh PASTA-DE-SAIDA [PASTA-DO-BUILD]}")
BUILD=${2:-build}
for exe in tesourim gerar_dados; do
  [ -x "$BUILD/$exe" ] || { echo "falta $BUILD/$exe: compile-o antes" >&2; exit 2; }
done
mkdir -p "$OUT"

WORK=$(mktemp -d /tmp/tesourim-reminders.XXXXXX)
PIDS=()
cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[$i]}" 2>/dev/null || true
    wait "${PIDS[$i]}" 2>/dev/null || true
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
export TMPDIR=$WORK/tmp HOME=$WORK/home
unset XDG_RUNTIME_DIR
mkdir -p "$TMPDIR" "$HOME" "$WORK/prog"

# A program folder of its own with entries around today, some of them overdue; reminders at any
# hour (no quiet hours) and no status summary to close first.
cp "$BUILD/tesourim" "$WORK/prog/tesourim"
"$BUILD/gerar_dados" "$WORK/prog/DIVIDAS.GDB" "${CAPTURE_ENTRIES:-600}" >/dev/null
printf '[logo]\nstatus=N\n[PRI]\nINICIA=S\n[lembretes]\nsilencio=N\n' >"$WORK/prog/tesourim.INI"

exec 5>"$WORK/display"
Xvfb -displayfd 5 -screen 0 "${CAPTURE_SCREEN:-1366x768x24}" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")" QT_QPA_PLATFORM=xcb

dbus-daemon --session --nofork --print-address=6 6>"$WORK/bus" &
PIDS+=($!)
for _ in $(seq 1 100); do [ -s "$WORK/bus" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus")
export DBUS_SESSION_BUS_ADDRESS

if [ "${CAPTURE_WM:-openbox}" != none ]; then
  openbox >"$WORK/openbox.log" 2>&1 &
  PIDS+=($!)
fi
trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
  --SetPartialStrut true --tint 0x303030 --transparent true --alpha 0 >"$WORK/trayer.log" 2>&1 &
PIDS+=($!)
dunst >"$WORK/dunst.log" 2>&1 &
PIDS+=($!)
sleep 1

"$WORK/prog/tesourim" >"$WORK/program.log" 2>&1 &
PIDS+=($!)
win=
for _ in $(seq 1 300); do
  win=$(xdotool search --onlyvisible --name '^Tesourim Premium' 2>/dev/null | head -n1) || true
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "a janela principal não apareceu" >&2; cat "$WORK/program.log" >&2; exit 1; }

# The day's round: one bubble over the main window.
sleep 4
import -window root "$OUT/notification.png"

# The tray's menu: a right click on the icon, the last one at the right of the tray.
tray=$(xdotool search --onlyvisible --class trayer 2>/dev/null | head -n1)
# Without a window manager nothing keeps the tray above the maximised main window.
xdotool windowraise "$tray"
eval "$(xdotool getwindowgeometry --shell "$tray")"
xdotool mousemove $((X + WIDTH - 12)) $((Y + HEIGHT / 2))
sleep 2
import -window root "$OUT/tray-tooltip.png"
xdotool click 3
sleep 1
import -window root "$OUT/tray-menu.png"

# "Contas a vencer (n)…", the menu's second item.
xdotool key Down Down Return
list=
for _ in $(seq 1 50); do
  list=$(xdotool search --onlyvisible --name '^Contas a vencer$' 2>/dev/null | head -n1) || true
  [ -n "$list" ] && break
  sleep 0.1
done
[ -n "$list" ] || { echo "a lista de contas não apareceu" >&2; cat "$WORK/program.log" >&2; exit 1; }
xdotool windowactivate --sync "$list" 2>/dev/null || true
sleep 2
import -window root "$OUT/contas-a-vencer-tela.png"
import -frame -window "$list" "$OUT/contas-a-vencer.png"
echo "$OUT"
