#!/usr/bin/env bash
# Fails when an include runs against the layers:
#   base -> grid -> storage -> ledger -> {standard, accounts, reports, maintenance, reminders} -> shell
# A folder includes only from its own folder and from the layers below it: a peer of its own rank
# (reports from accounts, say) is as much out of reach as a layer above. It fails too when
# window-free code includes a widget header (anything under a ui/ folder).
set -euo pipefail
cd "$(dirname "$0")/.."
rank() {
  case "$1" in
  base) echo 0 ;; grid) echo 1 ;; storage) echo 2 ;; ledger) echo 3 ;;
  standard | accounts | reports | maintenance | reminders) echo 4 ;;
  shell) echo 5 ;; *) echo -1 ;;
  esac
}
folders=(base grid storage ledger standard accounts reports maintenance reminders shell)
bad=0
while IFS=: read -r file _ inc; do
  inc=${inc#*\"}; inc=${inc%%\"*}
  from=${file%%/*}; to=${inc%%/*}
  rf=$(rank "$from"); rt=$(rank "$to")
  [ "$rt" -ge 0 ] || continue
  if [ "$rt" -gt "$rf" ] || { [ "$rt" -eq "$rf" ] && [ "$from" != "$to" ]; }; then
    echo "layer: $file includes $inc"; bad=1
  fi
  if [[ "$file" != */ui/* && "$file" != shell/main.cpp && "$inc" == */ui/* ]]; then
    echo "window-free code includes a widget: $file includes $inc"; bad=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' "${folders[@]}" 2>/dev/null)
[ $bad = 0 ] && echo "includes: every include runs down the layers"
exit $bad
