#!/usr/bin/env bash
# The end of the session (SIGTERM, SIGHUP) and Ctrl+C (SIGINT) end the program at once, also
# while a start-up message waits for its OK: the connection error and the second-copy notice.
source "$(dirname "$0")/common.sh"
start_display
mkdir -p "$WORK/prog"
cp "$EXE" "$WORK/prog/tesourim"

# ends_on SIGNAL PID: the box of PID is up; the signal must end it within 3 s.
ends_on() {
  wait_window '^Tesourim$' "$2" >/dev/null || fail "no message box before SIG$1"
  kill -"$1" "$2"
  for _ in $(seq 1 30); do kill -0 "$2" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$2" 2>/dev/null && fail "SIG$1 did not end the program while its message was open"
  wait "$2" 2>/dev/null || true
}

# A server that refuses the connection: the message waits for OK.
printf '[logo]\nserver=127.0.0.1/3999:/nenhum/DIVIDAS.GDB\n' > "$WORK/prog/tesourim.INI"
for sig in TERM HUP INT; do
  "$WORK/prog/tesourim" &
  pid=$!
  PIDS+=($pid)
  ends_on "$sig" "$pid"
done

# The second-copy notice.
rm "$WORK/prog/tesourim.INI"
"$WORK/prog/tesourim" &
first=$!
PIDS+=($first)
wait_window '^Tesourim Premium 1\.5$' "$first" >/dev/null
"$WORK/prog/tesourim" &
second=$!
PIDS+=($second)
ends_on TERM "$second"
kill -0 "$first" 2>/dev/null || fail "the first copy did not survive"
echo "signals: ok"
