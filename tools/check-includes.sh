#!/usr/bin/env bash
# Fails when an include runs against the layers: base -> storage -> the subsystems -> shell,
# or when window-free code includes a widget header (anything under a ui/ folder).
set -euo pipefail
cd "$(dirname "$0")/.."
rank() {
  case "$1" in
  base) echo 0 ;; storage) echo 1 ;; ledger | standard | accounts | reports | maintenance | reminders) echo 2 ;;
  shell) echo 3 ;; *) echo -1 ;;
  esac
}
bad=0
while IFS=: read -r file _ inc; do
  inc=${inc#*\"}; inc=${inc%%\"*}
  from=${file%%/*}; to=${inc%%/*}
  rf=$(rank "$from"); rt=$(rank "$to")
  [ "$rt" -ge 0 ] || continue
  if [ "$rt" -gt "$rf" ]; then
    echo "layer: $file includes $inc"; bad=1
  fi
  if [[ "$file" != */ui/* && "$file" != shell/main.cpp && "$inc" == */ui/* ]]; then
    echo "window-free code includes a widget: $file includes $inc"; bad=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' base storage ledger standard accounts reports maintenance reminders shell 2>/dev/null)
[ $bad = 0 ] && echo "includes: every include runs down the layers"
exit $bad
