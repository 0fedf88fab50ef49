# start_display [XVFB-OPTION...]: a private X server on the first free display (Xvfb -displayfd),
# kept in PIDS for the caller's clean-up; DISPLAY points at it and Qt draws there. Needs WORK and
# PIDS set. The server never resets: by default Xvfb resets whenever its last client leaves, and a
# client connecting meanwhile (the program, just after an xdotool call has ended) is refused.
start_display() {
  exec 5>"$WORK/display"
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@" >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 1 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$WORK/display")"
  export QT_QPA_PLATFORM=xcb
}
