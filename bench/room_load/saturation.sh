#!/usr/bin/env bash
# Deliveries per second at saturation: the neutral load (ws_load.mjs) run as
# PROCS Node processes at once (one Node process alone saturates before the
# servers do), each with CLIENTS/PROCS clients at RATE, against zenvora-server
# and the Colyseus relay room, each pinned to SERVER_CORES; prints each
# server's summed deliveries per second, its CPU use and CPU per delivery.
# Raise RATE until deliveries stop following it.
#
#   BUILD=build RATE=40 bash bench/room_load/saturation.sh
#
# Needs the Colyseus packages that compare.sh installs into SCRATCH.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
CLIENTS=${CLIENTS:-2000}
RATE=${RATE:-40}
PROCS=${PROCS:-4}
RUN_SECONDS=${RUN_SECONDS:-15}
WARMUP=${WARMUP:-3}
SERVER_CORES=${SERVER_CORES:-12,13}
LOAD_CORES=${LOAD_CORES:-2-11}
SCRATCH=${SCRATCH:-/tmp/zenvora-colyseus-bench}
cp bench/room_load/ws_load.mjs "$SCRATCH/"
work=$(mktemp -d /tmp/zenvora-room-sat.XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
per=$((CLIENTS / PROCS))

# Runs the PROCS loads against $1 (zenvora|colyseus) on port $2, server $3.
load() {
  local pids=()
  for p in $(seq "$PROCS"); do
    local players=""
    if [ "$1" = zenvora ]; then
      sed -n "$(((p - 1) * per + 1)),$((p * per))p" "$work/players" >"$work/players.$p"
      players="$work/players.$p"
    fi
    taskset -c "$LOAD_CORES" node "$SCRATCH/ws_load.mjs" "$1" "$2" "$per" "$RATE" \
      "$RUN_SECONDS" "$WARMUP" "$3" $players >"$work/out.$p" 2>/dev/null &
    pids+=($!)
  done
  wait "${pids[@]}" || true
  cat "$work"/out.* | python3 -c '
import json, sys
rows = [json.loads(l) for l in sys.stdin if l.startswith("{")]
d = sum(r["deliveries_per_s"] for r in rows)
# Every process measured the same server over about the same seconds.
cpu = sorted(r["server_cpu_percent"] for r in rows)[len(rows) // 2]
print(json.dumps({"server": rows[0]["server"], "clients": sum(r["connected"] for r in rows),
                  "rate": float(sys.argv[1]), "deliveries_per_s": round(d),
                  "server_cpu_percent": round(cpu, 1),
                  "server_cpu_us_per_delivery": round(1e4 * cpu / d, 3) if d else None,
                  "p99_ms_worst": max(r["p99_ms"] for r in rows)}))
' "$RATE"
  rm -f "$work"/out.*
}

taskset -c "$SERVER_CORES" "$BUILD/src/server/zenvora-server" --data "$work/data" --http-port 0 \
  --ludo-port 0 --teenpatti-port 0 --room-logic relay --threads 2 --max-connections 15000 \
  >"$work/ports" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.1; done
port=$(sed 's/.*"ludo":\([0-9]*\).*/\1/' "$work/ports")
"$BUILD/bench/room_load/zenvora-room-load" --data "$work/data" --clients "$CLIENTS" \
  --players-out "$work/players"
load zenvora "$port" "$server_pid"
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true

cport=$((20000 + RANDOM % 20000))
taskset -c "$SERVER_CORES" node "$SCRATCH/server.mjs" "$cport" >"$work/cports" 2>/dev/null &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/cports" ] && break; sleep 0.1; done
load colyseus "$cport" "$server_pid"
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=""
