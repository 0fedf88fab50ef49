#!/usr/bin/env bash
# The program on a fresh program folder: its main window opens with the status summary after it
# (left with "Sair", focused), a second copy is refused, and it ends through its own menu ("Arquivo", "Finalisar Sistema Tesourim" on a desktop without a
# notification area), committing and leaving its database behind.
source "$(dirname "$0")/common.sh"
start_display
mkdir -p "$WORK/prog"
cp "$EXE" "$WORK/prog/tesourim"

"$WORK/prog/tesourim" &
main=$!
PIDS+=($main)
win=$(wait_window '^Tesourim Premium 1\.5$' "$main")
status=$(wait_window '^Informa.*es de Controle$' "$main")
# "Sair" sits at the bottom right of the summary, once it has taken the size of its content.
for _ in $(seq 1 50); do
  eval "$(xdotool getwindowgeometry --shell "$status")"
  [ "$WIDTH" -lt 1000 ] && break
  sleep 0.1
done
sleep 0.3
xdotool mousemove --window "$status" $((WIDTH - 45)) $((HEIGHT - 14)) click 1
for _ in $(seq 1 50); do
  xdotool search --onlyvisible --name '^Informa.*es de Controle$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Informa.*es de Controle$' >/dev/null 2>&1 &&
  fail "the status summary did not close with Sair"
grep -q '^status=S' "$WORK/prog/tesourim.INI" || fail "Sair did not store the choice"

second_copy_is_refused
kill -0 "$main" 2>/dev/null || fail "the first copy ended"

# "Arquivo" sits at the left of the menu bar; its last item ends the program.
xdotool windowfocus --sync "$win" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --window "$win" 25 10 click 1
sleep 0.7
# The last item, "Finalisar Sistema Tesourim": the arrow up from a menu opened by the mouse goes to
# the last item, wherever the items above it put it.
xdotool key Up Return
for _ in $(seq 1 100); do kill -0 "$main" 2>/dev/null || break; sleep 0.1; done
kill -0 "$main" 2>/dev/null && fail "the program did not end through its menu"
set +e
wait "$main"
rc=$?
set -e
[ "$rc" = 0 ] || fail "the program ended with status $rc"
[ -s "$WORK/prog/DIVIDAS.GDB" ] || fail "no database was left behind"
echo "smoke: ok"
