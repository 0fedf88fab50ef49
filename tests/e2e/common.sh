# Shared helpers of the end-to-end tests: a private X display and a fresh program folder.
set -euo pipefail
EXE=${1:?path of the tesourim executable}
WORK=$(mktemp -d /tmp/tesourim-e2e.XXXXXX)
chmod 755 "$WORK"
export TMPDIR=$WORK/tmp
# Markers and runtime files live under the private TMPDIR, apart from any running copy.
unset XDG_RUNTIME_DIR
# The autostart entry goes to a folder of the test, never to the real one.
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$TMPDIR"
chmod 1777 "$TMPDIR"
PIDS=()

cleanup() {
  for p in "${PIDS[@]}"; do kill -KILL "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

# wait_window NAME-REGEX [PID]: prints the id of the first visible window so named (of that
# process, when given), waiting up to 30 s.
wait_window() {
  local by=()
  [ -n "${2:-}" ] && by=(--pid "$2")
  for _ in $(seq 1 300); do
    if id=$(xdotool search --all --onlyvisible "${by[@]}" --name "$1" 2>/dev/null | head -n1) &&
       [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "no window named '$1' appeared" >&2
  return 1
}

# second_copy_is_refused: starts another copy, which must show its message box, end with status 0
# once the box is answered, and leave the running copy alone.
second_copy_is_refused() {
  "$WORK/prog/tesourim" &
  local second=$!
  PIDS+=($second)
  wait_window '^Tesourim$' "$second" >/dev/null
  sleep 0.5
  local box
  box=$(wait_window '^Tesourim$' "$second")
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  for _ in $(seq 1 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$second" 2>/dev/null && fail "the second copy did not end"
  set +e
  wait "$second"
  local rc=$?
  set -e
  [ "$rc" = 0 ] || fail "the second copy ended with status $rc"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
