#!/usr/bin/env bash
# Room relay latency beside Ludo matches whose wallet calls are slow: one
# zenvora-server (the auto logic, so "bench" rooms relay and "ludo" rooms run
# the Ludo logic) with DELAY_MS added before every wallet call, zenvora-bots
# playing TABLES public Ludo tables on it, and zenvora-room-load's CLIENTS
# relay clients measuring delivery latency meanwhile. ROUNDS runs; prints
# each result line and the median p50 and p99.
#
#   BUILD=build DELAY_MS=200 bash bench/room_load/slow_wallet.sh
#
# DELAY_MS=0 leaves the setting out, so a build from before it runs too.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
DELAY_MS=${DELAY_MS:-200}
CLIENTS=${CLIENTS:-1000}
RATE=${RATE:-2}
TABLES=${TABLES:-40}
RUN_SECONDS=${RUN_SECONDS:-20}
WARMUP=${WARMUP:-3}
ROUNDS=${ROUNDS:-3}
SERVER_CORES=${SERVER_CORES:-0,1}
LOAD_CORES=${LOAD_CORES:-2-5}
BOT_CORES=${BOT_CORES:-6-9}
work=$(mktemp -d /tmp/zenvora-slow-wallet.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

delay=()
[ "$DELAY_MS" -gt 0 ] && delay=(--wallet-delay-ms "$DELAY_MS")
# The load's clients come from one address, all at once, and chat at RATE:
# the room limits a real server keeps for one address and one member are
# raised for them (a build from before the limits has none to raise).
room_limits=()
if "$BUILD/src/server/zenvora-server" --help | grep -q -- --room-openings-per-address; then
  room_limits=(--room-openings-per-address 100000 --room-chat-rate 1000)
fi

for round in $(seq "$ROUNDS"); do
  data="$work/data.$round"
  taskset -c "$SERVER_CORES" "$BUILD/src/server/zenvora-server" --data "$data" --http-port 0 \
    --ludo-port 0 --teenpatti-port 0 --threads 2 --max-connections 20000 \
    --signups-per-hour 0 --argon2-ops 1 --argon2-memory-kib 8 "${delay[@]}" "${room_limits[@]}" \
    >"$work/ports" 2>"$work/server.log" &
  zpid=$!
  pids+=("$zpid")
  for _ in $(seq 100); do grep -q ludo "$work/ports" 2>/dev/null && break; sleep 0.1; done
  http=$(sed -E 's/.*"http":([0-9]+).*/\1/' "$work/ports")
  port=$(sed -E 's/.*"ludo":([0-9]+).*/\1/' "$work/ports")
  taskset -c "$BOT_CORES" "$BUILD/src/tools/bots/zenvora-bots" --backend "http://127.0.0.1:$http" \
    --room "127.0.0.1:$port" --tables "$TABLES" --seats 2,4 --tokens 1 --pace 0.05 \
    --seconds $((RUN_SECONDS + WARMUP + 10)) --drain 5 --no-chat >"$work/bots.json" \
    2>"$work/bots.err" &
  bpid=$!
  pids+=("$bpid")
  sleep 5  # the tables fill and matches run
  taskset -c "$LOAD_CORES" "$BUILD/bench/room_load/zenvora-room-load" --port "$port" \
    --data "$data" --clients "$CLIENTS" --rate "$RATE" --seconds "$RUN_SECONDS" \
    --warmup "$WARMUP" --threads 1 --server-pid "$zpid" | tee -a "$work/results" || true
  matches=$(grep -c " won by " "$work/server.log" || true)
  echo "  ludo matches won meanwhile: $matches"
  kill "$bpid" 2>/dev/null || true
  wait "$bpid" 2>/dev/null || true
  kill "$zpid"
  wait "$zpid" 2>/dev/null || true
  pids=()
done
python3 - "$work/results" "$DELAY_MS" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
def med(k):
    v = [r[k] for r in rows if k in r]
    return statistics.median(v) if v else float("nan")
keys = [k for k in rows[0] if "p50" in k or "p99" in k] if rows else []
print(f"wallet delay {sys.argv[2]} ms, {len(rows)} rounds: " +
      ", ".join(f"median {k} {med(k)}" for k in keys))
PY
