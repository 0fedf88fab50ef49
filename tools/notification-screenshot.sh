#!/usr/bin/env bash
# notification-screenshot.sh OUT.png [BUILD-FOLDER]
# Shows a reminders' notification as the program sends it to a real notification server (dunst)
# on a private X display and session bus, and saves a picture of the screen. For a look by hand:
# needs test_reminders built in BUILD-FOLDER (build/ when omitted), Xvfb, dbus-daemon and dunst.
set -euo pipefail
OUT=$(realpath -m "${1:?uso: notification-screenshot.sh SAIDA.png [PASTA-DO-BUILD]}")
BUILD=${2:-build}
[ -x "$BUILD/tests/test_reminders" ] || { echo "falta $BUILD/tests/test_reminders" >&2; exit 2; }

WORK=$(mktemp -d /tmp/tesourim-notification.XXXXXX)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

exec 5>"$WORK/display"
Xvfb -displayfd 5 -screen 0 800x300x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")"

dbus-daemon --session --nofork --print-address=6 6>"$WORK/bus" &
PIDS+=($!)
for _ in $(seq 1 100); do [ -s "$WORK/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus")

dunst >"$WORK/dunst.log" 2>&1 &
PIDS+=($!)
sleep 1

TESOURIM_SCREENSHOT=$OUT QT_QPA_PLATFORM=xcb "$BUILD/tests/test_reminders" \
  --gtest_also_run_disabled_tests --gtest_filter='DbusNotifications.DISABLED_RealServerOnTheSessionBus'
echo "$OUT"
