#!/usr/bin/env bash
# Starts or stops the Firebird server the tests use on 127.0.0.1:3050.
#   fbserver.sh start STATEFILE   starts it unless something already listens there
#   fbserver.sh stop STATEFILE    stops it again, by the process id it recorded
set -euo pipefail
action=${1:?start or stop}
state=${2:?state file}

listening() {
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

case "$action" in
start)
  : > "$state"
  if listening; then
    echo "fbserver: a server already listens on 127.0.0.1:3050; using it"
    exit 0
  fi
  # Lock files and the server's own folders belong to user firebird.
  install -d -o firebird -g firebird -m 0770 /tmp/firebird /run/firebird3.0 2>/dev/null || true
  setpriv --reuid=firebird --regid=firebird --init-groups /usr/sbin/firebird \
    >/tmp/tesourim-fbserver.log 2>&1 &
  pid=$!
  echo "$pid" > "$state"
  for _ in $(seq 1 100); do
    listening && { echo "fbserver: started (pid $pid)"; exit 0; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "fbserver: the server did not start" >&2
  cat /tmp/tesourim-fbserver.log >&2 || true
  exit 1
  ;;
stop)
  [ -s "$state" ] || exit 0
  pid=$(cat "$state")
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  : > "$state"
  ;;
*)
  echo "usage: $0 start|stop STATEFILE" >&2
  exit 2
  ;;
esac
