#!/bin/bash
# The built program as a user meets it, on generated databases of 100,000 and 1,000,000 entries,
# each measure beside the bare statements of the same work timed in the same run:
#   - start: from launching the program to its main window answering (the last frame of the first
#     burst of pictures), against a bare process opening the database and reading the month;
#   - resident memory (VmRSS, VmHWM) after the start and after "Mostrar Tudo";
#   - a month step through the header's arrows, back and forth between the current month and the
#     one before it, against the bare month statements of the same months, in turns;
#   - "Mostrar Tudo" ticked in the header, against the bare whole-history statement, in turns.
# Times run from the click as the program received it (its trace's input line) to the last picture
# of the burst that follows the end of the work. The program tells its frames, input and finished
# work through TESOURIM_FRAME_TRACE. Medians of REPEATS runs.
#
# usage: bench/e2e_bench.sh [BUILD_DIR] [REPEATS] [SIZES]
#   BUILD_DIR  the build folder (default build): tesourim, gerar_dados, bench/bare_statements
#   REPEATS    runs of each measure (default 5)
#   SIZES      entries of the databases (default "100000 1000000")
# TESOURIM_BENCH_DATA may name a folder holding h100k.gdb and h1m.gdb made by gerar_dados; they
# are copied. Missing databases are made with gerar_dados in the script's own temporary folder.
# Needs Xvfb and xdotool.
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
REPEATS=${2:-5}
SIZES=${3:-"100000 1000000"}
EXE=$BUILD/tesourim
GERAR=$BUILD/gerar_dados
BARE=$BUILD/bench/bare_statements
for f in "$EXE" "$GERAR" "$BARE"; do
  [ -x "$f" ] || { echo "missing $f: build tesourim gerar_dados bare_statements" >&2; exit 2; }
done

WORK=$(mktemp -d /tmp/tesourim-e2e-bench.XXXXXX)
chmod 700 "$WORK"
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# Markers, runtime files and settings of the runs stay in the private folder.
export TMPDIR=$WORK/tmp
export XDG_CONFIG_HOME=$WORK/config
unset XDG_RUNTIME_DIR
mkdir -p "$TMPDIR" "$XDG_CONFIG_HOME"

source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/display.sh"
start_display

# launch STAMP_FILE COMMAND...: writes the CLOCK_MONOTONIC time (the clock of the program's trace
# and of the bare process's answers) to STAMP_FILE and becomes COMMAND (the calling process is
# replaced: run it in the background or in a coprocess).
launch() {
  exec python3 -c 'import os, sys, time
open(sys.argv[1], "w").write(str(time.monotonic_ns()))
os.execv(sys.argv[2], sys.argv[2:])' "$@"
}
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END {
  if (NR == 0) { print "nan"; exit }
  if (NR % 2) printf "%.1f\n", v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "nan" }'; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

# settle TRACE FROM WORK: waits (five minutes at most) until the trace has the line WORK ("" for
# none) after line FROM and then no new line for 0.5 s; prints the stamp of the last frame of the
# burst that follows the work (frames closer than 250 ms to each other), or of the first burst
# when WORK is empty.
settle() {
  local trace=$1 from=$2 work=$3 lines=0 last=-1 still=0
  for _ in $(seq 1 6000); do
    sleep 0.05
    lines=$(wc -l <"$trace")
    if [ "$lines" != "$last" ]; then
      last=$lines
      still=0
      continue
    fi
    still=$((still + 1))
    if [ "$still" -ge 10 ] && tail -n +"$((from + 1))" "$trace" | grep -q "^${work:-frame} "; then
      break
    fi
  done
  tail -n +"$((from + 1))" "$trace" | awk -v work="$work" '
    $1 == "place" { next }
    work == "" && !started { started = 1; seen = 1 }
    $1 == work { seen = 1; end = 0; done = 0; next }
    seen && !done && $1 == "frame" { if (end && $2 - end > 250e6) { done = 1; next } end = $2 }
    END { print end + 0 }'
}

# input_after TRACE FROM: the stamp of the first input line after line FROM.
input_after() { tail -n +"$(($2 + 1))" "$1" | awk '$1 == "input" { print $2; exit }'; }

bare_start() {
  coproc BARE_PROC { launch "$2" "$BARE" "$1"; }
  PIDS+=($BARE_PROC_PID)
}
# bare COMMAND [FIELD]: the milliseconds the bare process takes for COMMAND (FIELD 3: the stamp of
# its answer).
bare() {
  echo "$1" >&"${BARE_PROC[1]}"
  local reply
  read -r reply <&"${BARE_PROC[0]}"
  echo "$reply" | cut -d' ' -f"${2:-1}"
}
bare_stop() {
  eval "exec ${BARE_PROC[1]}>&-"
  wait "$BARE_PROC_PID" 2>/dev/null || true
}

source_db() {
  local n=$1 named=""
  case $n in 100000) named=h100k.gdb ;; 1000000) named=h1m.gdb ;; esac
  if [ -n "${TESOURIM_BENCH_DATA:-}" ] && [ -n "$named" ] && [ -f "$TESOURIM_BENCH_DATA/$named" ]; then
    echo "$TESOURIM_BENCH_DATA/$named"
    return
  fi
  mkdir -p "$WORK/data"
  local made=$WORK/data/$n.gdb
  [ -f "$made" ] || "$GERAR" "$made" "$n" >&2
  echo "$made"
}

report() { printf '%-44s %12s %12s %8s\n' "$@"; }

run_size() {
  local n=$1 src dir trace pid
  src=$(source_db "$n")
  dir=$WORK/run-$n
  mkdir -p "$dir/prog"
  cp "$EXE" "$dir/prog/tesourim"
  cp "$src" "$dir/prog/DIVIDAS.GDB"
  cp "$src" "$dir/bare.gdb"
  printf '[logo]\nstatus=N\n' >"$dir/prog/tesourim.INI"
  trace=$dir/trace
  local month year prev_month prev_year
  month=$(date +%-m)
  year=$(date +%Y)
  prev_month=$((month == 1 ? 12 : month - 1))
  prev_year=$((month == 1 ? year - 1 : year))

  # Start: the program to its main window answering; the bare process to its month read.
  local starts=() bare_starts=() t1 rss=0 hwm=0
  for i in $(seq 1 "$REPEATS"); do
    : >"$trace"
    TESOURIM_FRAME_TRACE=$trace launch "$dir/launched" "$dir/prog/tesourim" \
      >>"$dir/program.log" 2>&1 &
    pid=$!
    PIDS+=($pid)
    t1=$(settle "$trace" 0 "")
    starts+=("$(ms "$(cat "$dir/launched")" "$t1")")
    rss=$(status_kb "$pid" VmRSS)
    hwm=$(status_kb "$pid" VmHWM)
    if [ "$i" -lt "$REPEATS" ]; then
      kill -TERM "$pid"
      wait "$pid" 2>/dev/null || true
    fi
    bare_start "$dir/bare.gdb" "$dir/launched"
    t1=$(bare "month $year $month" 3)
    bare_starts+=("$(ms "$(cat "$dir/launched")" "$t1")")
    bare_stop
  done

  # The header's controls, where the program placed them.
  local show_x show_y back_x back_y fwd_x fwd_y
  read -r _ _ show_x show_y < <(grep '^place showAll ' "$trace")
  read -r _ _ back_x back_y < <(grep '^place monthBack ' "$trace")
  read -r _ _ fwd_x fwd_y < <(grep '^place monthForward ' "$trace")

  # click X Y WORK: clicks and prints the milliseconds to the window answering after WORK.
  click() {
    local from end input
    from=$(wc -l <"$trace")
    xdotool mousemove "$1" "$2" click 1
    end=$(settle "$trace" "$from" "$3")
    input=$(input_after "$trace" "$from")
    ms "$input" "$end"
  }

  bare_start "$dir/bare.gdb" "$dir/launched"
  local steps=() bare_steps=()
  for _ in $(seq 1 "$REPEATS"); do
    steps+=("$(click "$back_x" "$back_y" balance)")
    bare_steps+=("$(bare "month $prev_year $prev_month")")
    steps+=("$(click "$fwd_x" "$fwd_y" balance)")
    bare_steps+=("$(bare "month $year $month")")
  done

  local alls=() bare_alls=() rss_all=0 hwm_all=0
  for _ in $(seq 1 "$REPEATS"); do
    alls+=("$(click "$show_x" "$show_y" reloaded)")
    rss_all=$(status_kb "$pid" VmRSS)
    hwm_all=$(status_kb "$pid" VmHWM)
    click "$show_x" "$show_y" reloaded >/dev/null
    bare_alls+=("$(bare all)")
  done
  local bare_hwm
  bare_hwm=$(status_kb "$BARE_PROC_PID" VmHWM)
  bare_stop
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true

  local m b
  echo
  echo "== $n entries ($(basename "$src")), medians of $REPEATS"
  report "measure" "program ms" "bare ms" "ratio"
  m=$(echo "${starts[*]}" | median)
  b=$(echo "${bare_starts[*]}" | median)
  report "start to the main window answering" "$m" "$b" "$(ratio "$m" "$b")"
  m=$(echo "${steps[*]}" | median)
  b=$(echo "${bare_steps[*]}" | median)
  report "month step (header arrows)" "$m" "$b" "$(ratio "$m" "$b")"
  m=$(echo "${alls[*]}" | median)
  b=$(echo "${bare_alls[*]}" | median)
  report "\"Mostrar Tudo\" (header)" "$m" "$b" "$(ratio "$m" "$b")"
  echo "resident memory after start: VmRSS $((rss / 1024)) MB, VmHWM $((hwm / 1024)) MB"
  echo "resident memory with \"Mostrar Tudo\": VmRSS $((rss_all / 1024)) MB" \
    "(+$(((rss_all - rss) / 1024)) MB), VmHWM $((hwm_all / 1024)) MB;" \
    "bare process VmHWM $((bare_hwm / 1024)) MB"
  echo "runs (ms): start ${starts[*]} | step ${steps[*]} | all ${alls[*]}"
  echo "bare (ms): start ${bare_starts[*]} | step ${bare_steps[*]} | all ${bare_alls[*]}"
}

for n in $SIZES; do
  run_size "$n"
done
