#!/usr/bin/env bash
# The room load side by side: zenvora-server with the relay logic and a
# Colyseus 0.17 relay room, each pinned to two cores, under the same workload
# (CLIENTS clients in rooms of 4 and 6, RATE chat messages per client and
# second), ROUNDS times each; prints every result line, each figure's median
# and the ratios of the medians, for each of two loads (LOADS):
#   tool  each server's own client: zenvora-room-load, and Colyseus's client
#         library (colyseus/load.mjs);
#   ws    the neutral load: one Node `ws` program (ws_load.mjs) sending the
#         same chat to both, so the load client costs the same on each side;
#         PROCS processes of it at once (one per 2,000 clients by default: one
#         Node process saturates near 100,000 deliveries a second).
#
#   BUILD=build-room bash bench/room_load/compare.sh
#   CLIENTS=5000 RATE=10 LOADS=ws bash bench/room_load/compare.sh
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
ROUNDS=${ROUNDS:-3}
SERVER_CORES=${SERVER_CORES:-12,13}
SERVER_THREADS=${SERVER_THREADS:-2}  # zenvora-server --threads
SERVER_ARGS=${SERVER_ARGS:-}  # more zenvora-server options, e.g. "--room-round-us 1000"
LOAD_CORES=${LOAD_CORES:-2-11}
# The load tool's threads. One by default, as the Colyseus side's load client
# is one Node event loop: on loopback the server pays for waking the reader
# of each frame it sends, which costs more when several mostly idle threads
# read than when one busy one does, and would tilt the CPU figure.
LOAD_THREADS=${LOAD_THREADS:-1}
LOADS=${LOADS:-tool ws}
PROCS=${PROCS:-$(((CLIENTS + 1999) / 2000))}
SCRATCH=${SCRATCH:-/tmp/zenvora-colyseus-bench}
work=$(mktemp -d /tmp/zenvora-room-load.XXXXXX)
server_pid=""  # the server now running, if any
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The load's clients come from one address, all at once, and chat at RATE:
# the room limits a real server keeps for one address and one member are
# raised for them (a build from before the limits has none to raise).
room_limits=()
if "$BUILD/src/server/zenvora-server" --help | grep -q -- --room-openings-per-address; then
  room_limits=(--room-openings-per-address 100000 --room-chat-rate 1000)
fi

# The neutral load as PROCS processes of CLIENTS/PROCS clients each, merged
# into one result line: deliveries and clients summed, the server's CPU and
# memory as the processes read them, latencies from their merged samples.
ws_loads() {  # KIND PORT SERVER_PID [PLAYERS]
  local per=$((CLIENTS / PROCS)) pids=() p
  for p in $(seq "$PROCS"); do
    # the last process takes what the division leaves, so all CLIENTS run
    local mine=$per
    [ "$p" = "$PROCS" ] && mine=$((CLIENTS - per * (PROCS - 1)))
    local players=()
    if [ -n "${4:-}" ]; then
      sed -n "$(((p - 1) * per + 1)),$(((p - 1) * per + mine))p" "$4" >"$4.$p"
      players=("$4.$p")
    fi
    taskset -c "$LOAD_CORES" node "$SCRATCH/ws_load.mjs" "$1" "$2" "$mine" "$RATE" \
      "$RUN_SECONDS" "$WARMUP" "$3" "${players[@]}" >"$work/ws.$p" 2>/dev/null &
    pids+=($!)
  done
  wait "${pids[@]}" || true
  cat "$work"/ws.* | python3 -c '
import json, statistics, sys
rows = [json.loads(l) for l in sys.stdin if l.startswith("{")]
if not rows:
    sys.exit(0)
sample = sorted(v for r in rows for v in r["sample"])
pct = lambda p: sample[min(len(sample) - 1, int(p * len(sample)))] if sample else -1
n = sum(r["connected"] for r in rows)
d = sum(r["deliveries_per_s"] for r in rows)
cpu = statistics.median(r["server_cpu_percent"] for r in rows)
rss = max(r["server_rss_kib"] for r in rows)
idle = min(r.get("server_idle_rss_kib", -1) for r in rows)
print(json.dumps({"server": rows[0]["server"], "load": "ws", "procs": len(rows),
                  "clients": sum(r["clients"] for r in rows), "connected": n,
                  "failed": sum(r["failed"] for r in rows), "deliveries_per_s": d,
                  "p50_ms": pct(0.5), "p99_ms": pct(0.99), "server_rss_kib": rss,
                  "rss_per_client_kib": rss / n if rss > 0 and n else -1,
                  "server_idle_rss_kib": idle,
                  "rss_added_per_client_kib": (rss - idle) / n if rss > 0 and idle > 0 and n else -1,
                  "server_cpu_percent": cpu,
                  "server_cpu_us_per_delivery": 1e4 * cpu / d if d else -1,
                  "load_tool_cpu_percent": sum(r["load_tool_cpu_percent"] for r in rows)}))
'
  rm -f "$work"/ws.*
}

run_zenvora() {  # ROUND LOAD
  local data="$work/data.$1.$2"
  taskset -c "$SERVER_CORES" "$BUILD/src/server/zenvora-server" --data "$data" --http-port 0 \
    --ludo-port 0 --teenpatti-port 0 --room-logic relay --threads "$SERVER_THREADS" \
    --max-connections 15000 "${room_limits[@]}" $SERVER_ARGS >"$work/ports" 2>"$work/server.log" &
  local zpid=$!
  server_pid=$zpid
  for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.1; done
  local port
  port=$(sed 's/.*"ludo":\([0-9]*\).*/\1/' "$work/ports")
  if [ "$2" = ws ]; then
    "$BUILD/bench/room_load/zenvora-room-load" --data "$data" --clients "$CLIENTS" \
      --players-out "$work/players"
    ws_loads zenvora "$port" "$zpid" "$work/players"
  else
    taskset -c "$LOAD_CORES" "$BUILD/bench/room_load/zenvora-room-load" --port "$port" \
      --data "$data" --clients "$CLIENTS" --rate "$RATE" --seconds "$RUN_SECONDS" \
      --warmup "$WARMUP" --threads "$LOAD_THREADS" --server-pid "$zpid" || true
  fi
  kill "$zpid"
  wait "$zpid" 2>/dev/null || true
  server_pid=""
  rm -f "$work/ports"
}

colyseus_ready() {
  mkdir -p "$SCRATCH"
  if [ ! -d "$SCRATCH/node_modules/@colyseus/core" ]; then
    npm install --prefix "$SCRATCH" --no-audit --no-fund --silent \
      @colyseus/core@0.17 @colyseus/ws-transport@0.17 @colyseus/sdk@0.17 express ws@8 >/dev/null ||
      return 1
  fi
  cp bench/room_load/colyseus/*.mjs bench/room_load/ws_load.mjs bench/room_load/server_stats.mjs "$SCRATCH/"
}

run_colyseus() {  # LOAD
  local cport=$((20000 + RANDOM % 20000))
  taskset -c "$SERVER_CORES" node "$SCRATCH/server.mjs" "$cport" >"$work/cports" \
    2>"$work/cserver.log" &
  local cpid=$!
  server_pid=$cpid
  for _ in $(seq 100); do [ -s "$work/cports" ] && break; sleep 0.1; done
  if [ "$1" = ws ]; then
    ws_loads colyseus "$cport" "$cpid"
  else
    taskset -c "$LOAD_CORES" node --experimental-websocket "$SCRATCH/load.mjs" "$cport" \
      "$CLIENTS" "$RATE" "$RUN_SECONDS" "$WARMUP" "$cpid" 2>/dev/null || true
  fi
  kill "$cpid"
  wait "$cpid" 2>/dev/null || true
  server_pid=""
  rm -f "$work/cports"
}

# Rounds alternate between the two, so a busy spell on the machine falls on
# both; the summary takes each figure's median over the rounds.
have_colyseus=1
colyseus_ready || { have_colyseus=0; echo "Colyseus could not be installed: zenvora only" >&2; }
: >"$work/results"
for round in $(seq "$ROUNDS"); do
  for load in $LOADS; do
    run_zenvora "$round" "$load" >"$work/one"
    if [ "$have_colyseus" = 1 ]; then run_colyseus "$load" >>"$work/one"; fi
    cat "$work/one"
    cat "$work/one" >>"$work/results"
  done
done

# ---- medians and ratios: above 1 is better for zenvora on every figure
python3 - "$work/results" <<'PY'
import json, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    line = line.strip()
    if line.startswith("{"):
        r = json.loads(line)
        # A round that seated nobody measured nothing: its figures are -1 or 0
        # and would pull the median; it is left out and said.
        if r.get("connected", 0) <= 0 or r.get("deliveries_per_s", 0) <= 0:
            print(json.dumps({"left_out": "a round that seated or delivered nothing",
                              "load": r.get("load", "tool"), "server": r["server"]}))
            continue
        runs.setdefault((r.get("load", "tool"), r["server"]), []).append(r)
keys = ["connected", "deliveries_per_s", "p50_ms", "p99_ms", "rss_per_client_kib",
        "rss_added_per_client_kib",
        "server_cpu_percent", "server_cpu_us_per_delivery"]
med = {s: {k: statistics.median(r.get(k, -1) for r in rs) for k in keys} for s, rs in runs.items()}
for (load, s), m in med.items():
    print(json.dumps({"median_of": len(runs[(load, s)]), "load": load, "server": s,
                      **{k: round(v, 3) for k, v in m.items()}}))
def ratio(a, b):
    return round(a / b, 2) if b else None
for load in sorted({load for load, _ in med}):
    if (load, "zenvora") not in med or (load, "colyseus") not in med:
        continue
    z, c = med[(load, "zenvora")], med[(load, "colyseus")]
    print(json.dumps({
        "load": load,
        "connected": ratio(z["connected"], c["connected"]),
        "deliveries_per_s": ratio(z["deliveries_per_s"], c["deliveries_per_s"]),
        "p50_latency (colyseus/zenvora)": ratio(c["p50_ms"], z["p50_ms"]),
        "p99_latency (colyseus/zenvora)": ratio(c["p99_ms"], z["p99_ms"]),
        "memory_per_client (colyseus/zenvora)": ratio(c["rss_per_client_kib"], z["rss_per_client_kib"]),
        "memory_added_per_client (colyseus/zenvora)": ratio(c["rss_added_per_client_kib"],
                                                            z["rss_added_per_client_kib"]),
        "cpu_per_delivery (colyseus/zenvora)": ratio(c["server_cpu_us_per_delivery"],
                                                     z["server_cpu_us_per_delivery"]),
    }))
PY
