#!/usr/bin/env bash
# A second copy started while the first runs (its window hidden) says so and ends; the first
# goes on. A copy that crashed does not block the next start.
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
wait_window '^Tesourim Premium 1\.5$' >/dev/null || fail "a stale marker blocked the start"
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
