#!/bin/bash
# The status summary and the charts' statements over a network of 0, 1 and 5 ms round trips: a
# private Firebird server of our own on 127.0.0.1 (its own port, configuration and lock folder),
# reached through bench/delay_relay.py, which holds every piece of data for half a round trip each
# way and counts round trips (this kernel has no netem), all inside a network namespace of the
# benchmark's own. For each round trip:
#   - the bare statements through isql, their time and round trips (a session that only connects
#     is measured too, and taken off);
#   - bench_status on the server database: the summary as the program reads it, beside the bare
#     statement over the same connection, in the same run;
#   - bench_network on a copy of the 100,000-entry database (TESOURIM_BENCH_DATA, h100k.gdb):
#     start, a month step, posting an entry, "Mostrar Tudo", "Marcar tudo Liquidado" of a month of
#     1,157 open entries and "Novo Mês" of 50 standard entries, each beside the bare statements
#     of the same work, with the round trips of each side;
#   - bench_other_users: the check of a post and of "Marcar tudo Liquidado" over 1,000 entries
#     against the bare statements without it.
# The embedded file's figures are bench_status's and bench_network's on local copies, run first.
#
# usage: bench/net_bench.sh [BUILD_DIR]   (builds nothing: needs bench/bench_status,
#        bench/bench_network and bench/bench_other_users built)
set -euo pipefail

# Inside a private network namespace of its own where the machine allows one (root, or user
# namespaces): nothing else on the machine reaches the private server or the relay, nor is reached
# by them. TESOURIM_NET_BENCH_SHARED=1 runs on the machine's own loopback instead.
if [ -z "${TESOURIM_NET_BENCH_NS:-}" ] && [ -z "${TESOURIM_NET_BENCH_SHARED:-}" ] &&
  unshare -n true 2>/dev/null; then
  export TESOURIM_NET_BENCH_NS=1
  exec unshare -n bash -c 'ip link set lo up && exec "$0" "$@"' "${BASH_SOURCE[0]}" "$@"
fi
[ -n "${TESOURIM_NET_BENCH_NS:-}" ] && echo "(private network namespace)"

BUILD=$(cd "${1:-build}" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BENCH_STATUS=$BUILD/bench/bench_status
BENCH_NETWORK=$BUILD/bench/bench_network
BENCH_OTHERS=$BUILD/bench/bench_other_users
PORT=${TESOURIM_NET_BENCH_PORT:-3071}
export TESOURIM_BENCH_DATA=${TESOURIM_BENCH_DATA:-/work/benchdata}
for b in "$BENCH_STATUS" "$BENCH_NETWORK" "$BENCH_OTHERS"; do
  [ -x "$b" ] || { echo "missing $b" >&2; exit 2; }
done
# The lines of a benchmark's report worth keeping.
figures() { grep -E 'BM_|status dialog' || true; }

WORK=$(mktemp -d /tmp/tesourim-net-bench.XXXXXX)
chmod 700 "$WORK"
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  # A server that does not end within five seconds of being asked is stopped.
  for _ in $(seq 1 50); do
    alive=0
    for p in "${PIDS[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for p in "${PIDS[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
export QT_QPA_PLATFORM=offscreen

# The server's own root: the installed files, with a configuration of its own (copied, never the
# system's through its links).
ROOT=$WORK/fbroot
mkdir -p "$ROOT/lock"
cp -a /usr/lib/x86_64-linux-gnu/firebird/3.0/. "$ROOT/"
for conf in firebird.conf databases.conf plugins.conf fbtrace.conf; do
  rm -f "$ROOT/$conf"
  cp -L "/usr/lib/x86_64-linux-gnu/firebird/3.0/$conf" "$ROOT/$conf"
done
# The running servers hold the system's user database open: a copy of our own.
cp /var/lib/firebird/3.0/system/security3.fdb "$ROOT/security3.fdb"
printf 'RemoteServicePort = %s\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %s\n' \
  "$PORT" "$ROOT/security3.fdb" >> "$ROOT/firebird.conf"
FIREBIRD=$ROOT FIREBIRD_LOCK=$ROOT/lock /usr/sbin/firebird > "$WORK/server.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 1 100); do (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null && break; sleep 0.1; done

# The benchmarks' generated database (made by bench_status's first run when missing).
echo "== embedded file"
if [ -z "${SKIP_EMBEDDED:-}" ]; then
  "$BENCH_STATUS" 2>/dev/null | figures
  "$BENCH_NETWORK" 2>/dev/null | figures
fi
DB=$WORK/status.gdb
cp "/tmp/tesourim-bench-$(id -u)/DIVIDAS.GDB" "$DB"
# The actions' database, written by them: a copy for each round trip.
LEDGER_DB=$WORK/h100k.gdb

ISQL=(isql-fb -q -user SYSDBA -password masterkey)
today=2024-06-15
month=2024-06-01
# A session that connects and leaves: what every isql session costs before its statements.
: > "$WORK/connect.sql"
{
  echo "SELECT 'A PAGAR VENCIDOS ATE HOJE',  SUM( VALOR_PAGO) FROM TITULOS where EFETIVADO<>'S' and DATA <='$today'"
  echo "union SELECT 'A PAGAR NO MES',  SUM( VALOR_PAGO) FROM TITULOS where EFETIVADO<>'S'  and DATA <='$today' and DATA>='$month'"
  echo "UNION SELECT 'A RECEBER VENCIDOS ATE HOJE',  SUM( VALOR_RECEBIDO) FROM TITULOS where EFETIVADO<>'S'  and DATA<='$today'"
  echo "UNION SELECT 'A RECEBER NO MES',  SUM( VALOR_RECEBIDO) FROM TITULOS where EFETIVADO<>'S'  and DATA<='$today' and DATA>='$month';"
} > "$WORK/status.sql"
{
  echo " select fornecedor.nome, sum(titulos.VALOR_RECEBIDO) as valor  from titulos  inner join fornecedor on (titulos.fornecedor = fornecedor.codigo)    group by fornecedor.nome    Union all  select fornecedor.nome, sum(titulos.valor_pago) as valor  from titulos  inner join fornecedor on (titulos.fornecedor = fornecedor.codigo)    group by fornecedor.nome   ;"
  echo " select fornecedor.nome,  extract(YEAR from DATA) ano,  (extract(month from DATA)) mes ,TIPO.descricao CONTA, sum(titulos.VALOR_RECEBIDO) SOMA  from titulos ,TIPO, fornecedor  WHERE TIPO.codigo = TITULOS.TIPO  and fornecedor.codigo = titulos.fornecedor  GROUP BY  fornecedor.nome, extract(YEAR from DATA), extract(month from DATA), TIPO.DESCRICAO  Union all  select fornecedor.nome,  extract(YEAR from DATA) ano,  (extract(month from DATA)) mes ,TIPO.descricao CONTA, sum(titulos.valor_pago) SOMA  from titulos ,TIPO, fornecedor  WHERE TIPO.codigo = TITULOS.TIPO  and fornecedor.codigo = titulos.fornecedor  GROUP BY  fornecedor.nome, extract(YEAR from DATA), extract(month from DATA), TIPO.DESCRICAO ;"
} > "$WORK/charts.sql"

# session PORT SQL_FILE: milliseconds and round trips of one isql session.
session() {
  local relay=$1 file=$2 before after start end
  before=$(cut -d' ' -f1 "$WORK/relay.stats")
  start=$(date +%s%N)
  "${ISQL[@]}" -i "$file" "127.0.0.1/$relay:$DB" > /dev/null
  end=$(date +%s%N)
  after=$(cut -d' ' -f1 "$WORK/relay.stats")
  echo "$(( (end - start) / 1000000 )) $(( after - before ))"
}

relay_port=$((PORT + 1))
for rtt in ${ROUND_TRIPS-0 1 5}; do
  rm -f "$WORK/relay.stats"
  python3 "$HERE/delay_relay.py" "$relay_port" 127.0.0.1 "$PORT" "$rtt" "$WORK/relay.stats" &
  relay=$!
  PIDS+=($relay)
  for _ in $(seq 1 50); do [ -s "$WORK/relay.stats" ] && break; sleep 0.1; done
  echo "== round trip ${rtt} ms"
  read -r c_ms c_trips < <(session "$relay_port" "$WORK/connect.sql")
  for what in ${BARE_REPORTS-status charts}; do
    read -r ms trips < <(session "$relay_port" "$WORK/$what.sql")
    echo "bare $what statements (isql): $(( ms - c_ms )) ms, $(( trips - c_trips )) round trips (connect alone: $c_ms ms, $c_trips)"
  done
  [ -n "${SKIP_STATUS:-}" ] ||
    TESOURIM_BENCH_SERVER="127.0.0.1/$relay_port:$DB" "$BENCH_STATUS" 2>/dev/null | figures
  cp "$TESOURIM_BENCH_DATA/h100k.gdb" "$LEDGER_DB"
  TESOURIM_BENCH_SERVER="127.0.0.1/$relay_port:$LEDGER_DB" TESOURIM_RELAY_STATS="$WORK/relay.stats" \
    "$BENCH_NETWORK" --benchmark_filter="${NETWORK_FILTER:-.}" 2>"$WORK/network.err" | figures ||
    { echo "bench_network failed:"; tail -5 "$WORK/network.err"; }
  [ -n "${SKIP_OTHERS:-}" ] ||
    TESOURIM_TEST_SERVER="127.0.0.1/$relay_port" TESOURIM_TEST_SERVER_DIR="$WORK" \
      "$BENCH_OTHERS" 2>/dev/null | figures
  kill -TERM "$relay"; wait "$relay" 2>/dev/null || true
  PIDS=("${PIDS[@]/$relay}")
  relay_port=$((relay_port + 1))
done

# The reports at 1,000,000 entries on the embedded file (a copy of h1m.gdb): the charts on
# "Todos os Meses" with "Tudo" and the status summary as the program reads them, beside their
# bare statements; time from the benchmarks, memory as the peak resident size of each process
# (the program's side through its benchmark, the bare side through isql on the same engine).
if [ -z "${SKIP_REPORTS_1M:-}" ]; then
  echo "== reports at 1,000,000 entries (embedded file)"
  BENCH_CHARTS=$BUILD/bench/bench_charts
  BIG=$WORK/h1m.gdb
  cp "$TESOURIM_BENCH_DATA/h1m.gdb" "$BIG"
  peak() { /usr/bin/time -f '%M' -o "$WORK/peak" "$@" > "$WORK/out" 2>/dev/null || true; echo "$(( $(cat "$WORK/peak") / 1024 )) MB"; }
  for what in charts status; do
    start=$(date +%s%N)
    mb=$(peak isql-fb -q -user SYSDBA -password masterkey -i "$WORK/$what.sql" "$BIG")
    end=$(date +%s%N)
    echo "bare $what statements (isql, embedded): $(( (end - start) / 1000000 )) ms, peak $mb"
  done
  export TESOURIM_BENCH_ENTRIES=1000000
  mb=$(peak "$BENCH_CHARTS" --benchmark_filter='BM_ChartsRebuild_(Bare|Program)/' --benchmark_min_time=1)
  figures < "$WORK/out"
  echo "charts benchmark process (page built, bare and program sides): peak $mb"
  mb=$(peak "$BENCH_CHARTS" --benchmark_filter='BM_ChartsRebuild_Program/' --benchmark_min_time=1)
  echo "charts as the program reads them, alone: peak $mb"
  mb=$(peak "$BENCH_STATUS" --benchmark_filter='BM_StatusOffTheWindowsThread' --benchmark_min_time=1)
  figures < "$WORK/out"
  echo "status summary as the program reads it, alone: peak $mb"
  mb=$(peak "$BENCH_STATUS" --benchmark_filter='BM_StatusDialogAgainstBareStatement' --benchmark_min_time=1)
  figures < "$WORK/out"
  echo "status bench with the bare statement beside the dialog: peak $mb"
fi
