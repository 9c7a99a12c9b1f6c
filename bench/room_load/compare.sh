#!/usr/bin/env bash
# The room load side by side: zenvora-server with the relay logic and a
# Colyseus 0.17 relay room, each pinned to two cores, under the same workload
# (CLIENTS clients in rooms of 4 and 6, RATE chat messages per client and
# second); prints both result lines and the ratios (zenvora / Colyseus).
#
#   BUILD=build-room bash bench/room_load/compare.sh
#
# The Colyseus packages are installed here at run time, into SCRATCH under
# /tmp; they are never a dependency of the product.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
CLIENTS=${CLIENTS:-2000}
RATE=${RATE:-2}
RUN_SECONDS=${RUN_SECONDS:-20}
WARMUP=${WARMUP:-3}
SERVER_CORES=${SERVER_CORES:-0,1}
SERVER_THREADS=${SERVER_THREADS:-2}  # zenvora-server --threads
LOAD_CORES=${LOAD_CORES:-2-5}
SCRATCH=${SCRATCH:-/tmp/zenvora-colyseus-bench}
work=$(mktemp -d /tmp/zenvora-room-load.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# ---- zenvora
taskset -c "$SERVER_CORES" "$BUILD/src/server/zenvora-server" --data "$work/data" --http-port 0 \
  --ludo-port 0 --teenpatti-port 0 --room-logic relay --threads "$SERVER_THREADS" --max-connections 20000 \
  >"$work/ports" 2>"$work/server.log" &
pids+=($!)
zpid=$!
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.1; done
port=$(sed 's/.*"ludo":\([0-9]*\).*/\1/' "$work/ports")
zenvora=$(taskset -c "$LOAD_CORES" "$BUILD/bench/room_load/zenvora-room-load" --port "$port" \
  --data "$work/data" --clients "$CLIENTS" --rate "$RATE" --seconds "$RUN_SECONDS" \
  --warmup "$WARMUP" --threads 3 --server-pid "$zpid")
kill "$zpid"
echo "$zenvora"

# ---- Colyseus
mkdir -p "$SCRATCH"
if [ ! -d "$SCRATCH/node_modules/@colyseus/core" ]; then
  npm install --prefix "$SCRATCH" --no-audit --no-fund --silent \
    @colyseus/core@0.17 @colyseus/ws-transport@0.17 @colyseus/sdk@0.17 express >/dev/null
fi
cp bench/room_load/colyseus/*.mjs "$SCRATCH/"
cport=$((20000 + RANDOM % 20000))
taskset -c "$SERVER_CORES" node "$SCRATCH/server.mjs" "$cport" >"$work/cports" 2>"$work/cserver.log" &
pids+=($!)
cpid=$!
for _ in $(seq 100); do [ -s "$work/cports" ] && break; sleep 0.1; done
colyseus=$(taskset -c "$LOAD_CORES" node --experimental-websocket "$SCRATCH/load.mjs" "$cport" \
  "$CLIENTS" "$RATE" "$RUN_SECONDS" "$WARMUP" "$cpid" 2>/dev/null)
kill "$cpid"
echo "$colyseus"

# ---- ratios: above 1 is better for zenvora on every figure
python3 - "$zenvora" "$colyseus" <<'PY'
import json, sys
z, c = (json.loads(a) for a in sys.argv[1:3])
def ratio(a, b):
    return round(a / b, 2) if b else None
print(json.dumps({
    "connected": ratio(z["connected"], c["connected"]),
    "deliveries_per_s": ratio(z["deliveries_per_s"], c["deliveries_per_s"]),
    "p50_latency (colyseus/zenvora)": ratio(c["p50_ms"], z["p50_ms"]),
    "p99_latency (colyseus/zenvora)": ratio(c["p99_ms"], z["p99_ms"]),
    "memory_per_client (colyseus/zenvora)": ratio(c["rss_per_client_kib"], z["rss_per_client_kib"]),
}))
PY
