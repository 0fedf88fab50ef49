#!/usr/bin/env bash
# A second copy started while the first runs (its window hidden) says so and ends; the first
# goes on, and a window it had minimised comes back to the screen. A copy that crashed does not
# block the next start.
source "$(dirname "$0")/common.sh"
start_display
mkdir -p "$WORK/prog"
cp "$EXE" "$WORK/prog/tesourim"

"$WORK/prog/tesourim" &
first=$!
PIDS+=($first)
main=$(wait_window '^Tesourim Premium 1\.5$' "$first")
[ -f "$WORK/prog/DIVIDAS.GDB" ] || fail "the first start made no database"
xdotool windowunmap --sync "$main"

second_copy_is_refused
kill -0 "$first" 2>/dev/null || fail "the first copy did not survive the second start"

# A crash leaves the marker behind; the next start must not be blocked by it.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
"$WORK/prog/tesourim" &
third=$!
PIDS+=($third)
main=$(wait_window '^Tesourim Premium 1\.5$' "$third") || fail "a stale marker blocked the start"

# Under a window manager without a notification area the close box minimises the window (the
# program goes on), and a second start brings it back.
openbox >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
sleep 1
# The balance summary shown at the start is closed first.
if summary=$(xdotool search --onlyvisible --pid "$third" --name '^Informações de Controle$' |
  head -n1) && [ -n "$summary" ]; then
  xdotool windowactivate --sync "$summary" 2>/dev/null || true
  xdotool key --clearmodifiers alt+F4
  sleep 0.5
fi
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
for _ in $(seq 1 50); do
  xdotool search --onlyvisible --pid "$third" --name '^Tesourim Premium 1\.5$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --pid "$third" --name '^Tesourim Premium 1\.5$' >/dev/null 2>&1 &&
  fail "the close box left the window on the screen"
kill -0 "$third" 2>/dev/null || fail "the close box ended the program"
second_copy_is_refused
wait_window '^Tesourim Premium 1\.5$' "$third" >/dev/null ||
  fail "the second start did not bring the minimised window back"
# An orderly end on SIGTERM (the end of the desktop session).
kill -TERM "$third"
for _ in $(seq 1 100); do kill -0 "$third" 2>/dev/null || break; sleep 0.1; done
kill -0 "$third" 2>/dev/null && fail "the program ignored SIGTERM"
set +e
wait "$third"
rc=$?
set -e
[ "$rc" = 0 ] || fail "SIGTERM ended the program with status $rc"
echo "single instance: ok"
