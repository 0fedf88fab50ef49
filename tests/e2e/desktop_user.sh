#!/usr/bin/env bash
# An ordinary desktop user (not root, not in the firebird group) can start the program on a
# fresh program folder: the database is made and the main window opens.
source "$(dirname "$0")/common.sh"
if [ "$(id -u)" != 0 ]; then
  echo "runs as root only (it switches to user nobody)"; exit 0
fi
# No access control on the display: the program run as another user connects from its start.
start_display -ac
mkdir -p "$WORK/prog"
cp "$EXE" "$WORK/prog/tesourim"
chown -R nobody:nogroup "$WORK/prog"
chmod 755 "$WORK/prog/tesourim"
setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$WORK/prog" \
  "$WORK/prog/tesourim" &
pid=$!
PIDS+=($pid)
wait_window '^Tesourim Premium 1\.5$' >/dev/null || fail "no main window for user nobody"
[ -f "$WORK/prog/DIVIDAS.GDB" ] || fail "no database made for user nobody"
[ "$(stat -c %U "$WORK/prog/DIVIDAS.GDB")" = nobody ] || fail "database not owned by the user"
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program ignored SIGTERM"
echo "desktop user: ok"
