#!/usr/bin/env bash
# The same bots on one node and across three: Ludo (two-seat tables) and
# Teen Patti (tables of six), each game in turn, first on one zenvora-server
# with its matchmaking in-process, then on three nodes sharing one store and
# one Redis (--presence). Prints side by side, per game: matches (rounds) per
# second, server CPU per match (round), and the p99 delivery latency.
#
#   bench/cluster/run.sh              (settings below, as environment variables)
#
#   BUILD=DIR        build folder with zenvora-server and zenvora-bots (build)
#   LUDO_TABLES=N    concurrent two-seat Ludo tables in all (120)
#   TP_TABLES=N      concurrent Teen Patti tables of six in all (30)
#   SECONDS_PLAY=S   play window of each run (30)
#   PACE=S           bots' think time (0.05)
#   SERVER_CPUS=L    cores of the servers and Redis (10-13)
#   BOT_CPUS=L       cores of the bots (2-9)
#   REDIS_PORT=P     the Redis of the three-node runs (6395)
#   GAMES=LIST       the games' runs ("ludo teenpatti"; "" for the relay alone)
#   RELAY_CLIENTS=N  then the relay load tool's clients in rooms of 4 and 6,
#                    each sending RELAY_RATE chats a second (3000; 0 skips it)
#   RELAY_RATE=R     (2)
#
# Each node's bots play at tables of their own stake (fee or boot 10, 11,
# 12), so every bot is matched on the node it asked. Server CPU: the user and
# system time of every node (and of Redis, shown apart) over the play window,
# sampled when the last bots process starts playing and when the first one
# starts draining, divided by the matches finished in the window. p99
# delivery latency: from the zenvora_room_delivery_latency_seconds histograms
# of every node summed (GET /metrics at the end of the run), the bucket where
# the 99th percentile falls, interpolated within it. Holds, ledger rows and
# Redis calls (INFO commandstats, pings and INFO left out) per match or round
# are over the whole run, drain included. The relay runs: every
# node with --room-logic relay, zenvora-room-load putting each room on the
# next node in turn; its own figures (deliveries per second, p99 from send to
# receipt, the nodes' CPU per delivery summed).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
ludo_tables=${LUDO_TABLES:-120}
tp_tables=${TP_TABLES:-30}
play=${SECONDS_PLAY:-30}
pace=${PACE:-0.05}
server_cpus=${SERVER_CPUS:-10-13}
bot_cpus=${BOT_CPUS:-2-9}
redis_port=${REDIS_PORT:-6395}
relay_clients=${RELAY_CLIENTS:-3000}
relay_rate=${RELAY_RATE:-2}
games=${GAMES-ludo teenpatti}

cmake --build "$build" --target zenvora-server zenvora-bots zenvora-room-load >/dev/null
server=$build/src/server/zenvora-server
bots=$build/src/tools/bots/zenvora-bots
work=$(mktemp -d)
pids=()
redis_pid=
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  if [ -n "$redis_pid" ]; then kill "$redis_pid" 2>/dev/null || true; wait "$redis_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
tick=$(getconf CLK_TCK)
cpu_of() { awk -v t="$tick" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# nodes DIR COUNT [FLAGS...]: starts Redis (for more than one) and COUNT
# nodes on DIR/data, their pids in pids, their ports lines in DIR/ports-N.
nodes() {
  local dir=$1 count=$2 presence=() i
  shift 2
  mkdir -p "$dir"
  pids=()
  redis_pid=
  if [ "$count" -gt 1 ]; then
    taskset -c "$server_cpus" redis-server --port "$redis_port" --bind 127.0.0.1 --save "" \
      --appendonly no --dir "$dir" --logfile "$dir/redis.log" </dev/null >/dev/null 2>&1 &
    redis_pid=$!
    for _ in $(seq 50); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.1; done
    presence=(--presence "redis://127.0.0.1:$redis_port")
  fi
  "$server" admin --data "$dir/data" set teenpatti_pause_seconds 1 >/dev/null
  "$server" admin --data "$dir/data" set starting_balance 20000 >/dev/null
  for i in $(seq "$count"); do
    taskset -c "$server_cpus" "$server" --data "$dir/data" --http-port 0 --ludo-port 0 \
      --teenpatti-port 0 --threads 2 --hash-threads 1 --max-connections 10000 \
      --room-openings-per-address 100000 --signups-per-hour 0 --argon2-ops 1 \
      --argon2-memory-kib 8 "${presence[@]}" "$@" >"$dir/ports-$i" 2>"$dir/server-$i.log" &
    pids+=($!)
  done
  for i in $(seq "$count"); do
    for _ in $(seq 100); do grep -q teenpatti "$dir/ports-$i" 2>/dev/null && break; sleep 0.1; done
  done
}
stop_nodes() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  pids=()
  if [ -n "$redis_pid" ]; then kill "$redis_pid" 2>/dev/null || true; wait "$redis_pid" 2>/dev/null || true; redis_pid=; fi
}

# run GAME NODES: one measured run; appends one JSON line to $work/results.
run() {
  local game=$1 count=$2 dir="$work/$1-$2" i
  nodes "$dir" "$count"
  local servers=("${pids[@]}") bot_pids=()
  for i in $(seq "$count"); do
    local http room tables stake=$((9 + i))
    http=$(sed -E 's/.*"http":([0-9]+).*/\1/' "$dir/ports-$i")
    if [ "$game" = ludo ]; then
      room=$(sed -E 's/.*"ludo":([0-9]+).*/\1/' "$dir/ports-$i")
      tables=$((ludo_tables / count))
      set -- --game ludo --seats 2 --tokens 2 --fee "$stake" --no-chat
    else
      room=$(sed -E 's/.*"teenpatti":([0-9]+).*/\1/' "$dir/ports-$i")
      tables=$((tp_tables / count))
      set -- --game teenpatti --boot "$stake"
    fi
    taskset -c "$bot_cpus" "$bots" "$@" --backend "http://127.0.0.1:$http" \
      --room "127.0.0.1:$room" --tables "$tables" --seconds "$play" --pace "$pace" \
      --spread 5 --drain 60 --seed "$i" >"$dir/report-$i.json" 2>"$dir/bots-$i.err" &
    bot_pids+=($!)
  done
  # The window: from the last fleet playing to the first draining.
  until [ "$(grep -l 'zenvora-bots: playing' "$dir"/bots-*.err 2>/dev/null | wc -l)" -ge "$count" ]; do sleep 0.1; done
  local c0=0 r0=0 c1=0 r1=0 p
  for p in "${servers[@]}"; do c0=$(echo "$c0 + $(cpu_of "$p")" | bc); done
  [ -n "$redis_pid" ] && r0=$(cpu_of "$redis_pid")
  until grep -q 'zenvora-bots: draining' "$dir"/bots-*.err 2>/dev/null; do sleep 0.1; done
  for p in "${servers[@]}"; do c1=$(echo "$c1 + $(cpu_of "$p")" | bc); done
  [ -n "$redis_pid" ] && r1=$(cpu_of "$redis_pid")
  for p in "${bot_pids[@]}"; do wait "$p" || true; done
  if [ -n "$redis_pid" ]; then redis-cli -p "$redis_port" info commandstats >"$dir/redis-stats" || true; fi
  for i in $(seq "$count"); do
    http=$(sed -E 's/.*"http":([0-9]+).*/\1/' "$dir/ports-$i")
    curl -s "http://127.0.0.1:$http/metrics" | grep '^zenvora_room_delivery_latency_seconds_bucket' >>"$dir/latency" || true
  done
  python3 - "$game" "$count" "$dir" "$c0" "$c1" "$r0" "$r1" >>"$work/results" <<'PY'
import glob, json, os, re, sqlite3, sys
game, count, d = sys.argv[1], int(sys.argv[2]), sys.argv[3]
c0, c1, r0, r1 = map(float, sys.argv[4:8])
reports = [json.load(open(f)) for f in sorted(glob.glob(d + "/report-*.json"))]
done = sum(r["window"]["matches_finished" if game == "ludo" else "rounds_finished"] for r in reports)
secs = max(r["window"]["seconds"] for r in reports)
errors = sum(r["protocol_errors"] for r in reports)
# The store's and Redis's work per match (round) over the whole run, drain included.
whole = sum(r["matches_finished" if game == "ludo" else "rounds_finished"] for r in reports)
db = sqlite3.connect(d + "/data/zenvora-server.db")
holds = db.execute("SELECT COUNT(*) FROM wallet_holds").fetchone()[0]
ledger = db.execute("SELECT COUNT(*) FROM wallet_ledger WHERE reason NOT IN ('signup', 'opening')").fetchone()[0]
calls = 0
if os.path.exists(d + "/redis-stats"):
    for line in open(d + "/redis-stats"):
        m = re.match(r"cmdstat_(\w+):calls=(\d+)", line)
        if m and m.group(1) not in ("info", "ping"):
            calls += int(m.group(2))
buckets = {}
for line in open(d + "/latency"):
    m = re.search(r'le="([^"]+)"\}\s+(\S+)', line)
    if m:
        le = float("inf") if m.group(1) == "+Inf" else float(m.group(1))
        buckets[le] = buckets.get(le, 0) + float(m.group(2))
p99 = float("nan")
total = buckets.get(float("inf"), 0)
if total:
    want, lo, below = 0.99 * total, 0.0, 0.0
    for le in sorted(buckets):
        if buckets[le] >= want:
            hi = le if le != float("inf") else lo
            p99 = lo + (hi - lo) * (want - below) / max(buckets[le] - below, 1)
            break
        lo, below = le, buckets[le]
print(json.dumps({"game": game, "nodes": count, "bots": sum(r["bots"] for r in reports),
                  "window_s": secs, "done": done, "per_s": done / secs if secs else 0,
                  "server_cpu_s": c1 - c0, "redis_cpu_s": r1 - r0,
                  "cpu_ms_per": 1000 * (c1 - c0) / done if done else float("nan"),
                  "redis_ms_per": 1000 * (r1 - r0) / done if done else float("nan"),
                  "p99_ms": 1000 * p99, "deliveries": total, "protocol_errors": errors,
                  "holds_per": holds / whole if whole else 0,
                  "ledger_rows_per": ledger / whole if whole else 0,
                  "redis_calls_per": calls / whole if whole else 0}))
PY
  stop_nodes
  "$server" admin --data "$dir/data" audit >"$dir/audit.json" || true
  python3 - "$game-$count" "$dir/audit.json" >&2 <<'PY'
import json, sys
a = json.load(open(sys.argv[2]))
print(f"  audit after {sys.argv[1]}: ok {a['ok']}, total {a['total']}, held {a['held']}, "
      f"problems {len(a['problems'])}")
PY
}

# relay NODES: the relay load tool over NODES nodes; one JSON line to $work/relay.
relay() {
  local count=$1 dir="$work/relay-$1" ports=() i
  nodes "$dir" "$count" --room-logic relay
  for i in $(seq "$count"); do ports+=("$(sed -E 's/.*"ludo":([0-9]+).*/\1/' "$dir/ports-$i")"); done
  local list pid_list
  list=$(IFS=,; echo "${ports[*]}")
  pid_list=$(IFS=,; echo "${pids[*]}")
  taskset -c "$bot_cpus" "$build/bench/room_load/zenvora-room-load" --port "$list" \
    --data "$dir/data" --clients "$relay_clients" --rate "$relay_rate" --seconds 20 --warmup 3 \
    --threads 4 --server-pid "$pid_list" >>"$work/relay" || true
  stop_nodes
}

: >"$work/results"
: >"$work/relay"
for game in $games; do
  run "$game" 1
  run "$game" 3
done
if [ "$relay_clients" -gt 0 ]; then
  relay 1
  relay 3
fi
[ -s "$work/results" ] && python3 - "$work/results" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
print(f"{'game':10} {'nodes':>5} {'bots':>5} {'per s':>8} {'CPU ms each':>12} {'Redis ms each':>14} {'p99 ms':>8} {'errors':>7} {'holds':>6} {'ledger':>7} {'Redis calls':>12}")
for r in rows:
    unit = "matches" if r["game"] == "ludo" else "rounds"
    print(f"{r['game']:10} {r['nodes']:>5} {r['bots']:>5} {r['per_s']:>8.2f} {r['cpu_ms_per']:>12.2f} "
          f"{r['redis_ms_per'] if r['nodes'] > 1 else 0:>14.2f} {r['p99_ms']:>8.2f} {r['protocol_errors']:>7} "
          f"{r['holds_per']:>6.2f} {r['ledger_rows_per']:>7.2f} {r['redis_calls_per']:>12.1f}")
print("per s: matches (Ludo) or rounds (Teen Patti) finished per second in the window; "
      "CPU ms each: every node's CPU time in the window per one of them (Redis apart); "
      "holds, ledger (rows) and Redis calls: per match or round over the whole run")
PY
if [ -s "$work/relay" ]; then
  python3 - "$work/relay" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip().startswith("{")]
print(f"{'relay':10} {'nodes':>5} {'clients':>8} {'deliveries/s':>13} {'p99 ms':>8} {'CPU us/delivery':>16} {'RSS KiB/client':>15}")
for r in rows:
    print(f"{'':10} {r['nodes']:>5} {r['connected']:>8} {r['deliveries_per_s']:>13.0f} {r['p99_ms']:>8.2f} "
          f"{r['server_cpu_us_per_delivery']:>16.2f} {r['rss_per_client_kib']:>15.1f}")
PY
fi
