#!/usr/bin/env bash
# Ludo under load: zenvora-server pinned to two cores, zenvora-bots playing
# 100 concurrent public tables (half of two seats, half of four) for a
# minute, then the matches under way played out. Prints the bots' figures,
# the server's CPU time per match and the coins before and after.
#
#   bench/ludo_bots/run.sh            (settings below, as environment variables)
#
#   BUILD=DIR        build folder with zenvora-server and zenvora-bots (build)
#   TABLES=N         concurrent tables (100)
#   SEATS=LIST       table sizes dealt in turn (2,4)
#   SECONDS_PLAY=S   play window (60)
#   PACE=S           bots' think time before each roll and choice (0.05; at 0 a
#                    bot outruns the room server's flood limit of 50 frames a second)
#   FEE=N            entry fee (10)
#   TOKENS=N         tokens a seat (4)
#   SERVER_CPUS=L    cores the server is pinned to (0,1)
#   BOT_CPUS=L       cores the bots are pinned to (the rest)
#
# Server CPU per match: the server's user and system time over the play
# window (sampled when the bots start and stop looking for tables), divided
# by the matches finished in that window. Then the wallet's audit line.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
tables=${TABLES:-100}
seats=${SEATS:-2,4}
play=${SECONDS_PLAY:-60}
pace=${PACE:-0.05}
fee=${FEE:-10}
tokens=${TOKENS:-4}
server_cpus=${SERVER_CPUS:-0,1}
cores=$(nproc)
bot_cpus=${BOT_CPUS:-2-$((cores - 1))}

cmake --build "$build" --target zenvora-server zenvora-bots >/dev/null
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Cheap password hashing and no sign-up limit: hundreds of bots sign up from
# one address, and the figures are about the matches.
taskset -c "$server_cpus" "$build/src/server/zenvora-server" --data "$work/data" \
  --http-port 0 --ludo-port 0 --teenpatti-port 0 --threads 2 --hash-threads 2 \
  --max-connections 10000 --room-openings-per-address 100000 --signups-per-hour 0 \
  --argon2-ops 1 --argon2-memory-kib 8 \
  >"$work/ports" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do grep -q ludo "$work/ports" 2>/dev/null && break; sleep 0.1; done
http=$(sed -E 's/.*"http":([0-9]+).*/\1/' "$work/ports")
ludo=$(sed -E 's/.*"ludo":([0-9]+).*/\1/' "$work/ports")

tick=$(getconf CLK_TCK)
# The server's user + system time in seconds.
cpu() { awk -v t="$tick" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$server_pid/stat"; }

# The bots say on standard error when play begins and when it ends.
: >"$work/phases"
taskset -c "$bot_cpus" "$build/src/tools/bots/zenvora-bots" \
  --backend "http://127.0.0.1:$http" --room "127.0.0.1:$ludo" --data "$work/data" \
  --server-log "$work/server.log" --tables "$tables" --seats "$seats" --fee "$fee" \
  --tokens "$tokens" --seconds "$play" --pace "$pace" --spread 2 \
  >"$work/report.json" 2> >(while IFS= read -r line; do
    case "$line" in
      "zenvora-bots: playing") echo "start $(cpu)" >>"$work/phases" ;;
      "zenvora-bots: draining") echo "stop $(cpu)" >>"$work/phases" ;;
      *) echo "$line" >&2 ;;
    esac
  done) || status=$?
sleep 0.2
start=$(awk '$1 == "start" { print $2 }' "$work/phases")
stop=$(awk '$1 == "stop" { print $2 }' "$work/phases")
cat "$work/report.json"
python3 - "$work/report.json" "$start" "$stop" "$tables" "$seats" "$pace" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
start, stop = float(sys.argv[2]), float(sys.argv[3])
tables, seats, pace = sys.argv[4:7]
w = r["window"]
cpu = stop - start
per_match = cpu / w["matches_finished"] if w["matches_finished"] else float("nan")
c = r["coins"]
print(f"tables {tables} (seats {seats}), {r['bots']} bots, pace {pace} s, window {w['seconds']} s")
print(f"matches finished   {w['matches_finished']} in the window, {r['matches_finished']} with the drain")
print(f"matches per second {w['matches_per_second']}")
print(f"moves per second   {w['moves_per_second']}")
print(f"server CPU         {cpu:.2f} s in the window, {per_match:.3f} s per match")
print(f"protocol errors    {r['protocol_errors']}")
print(f"coins              before {c['start']}, after {c['end']}, held by the server "
      f"{c['held_by_server']}, commissions {c['commissions']}: "
      f"{'all accounted for' if c['accounted'] else 'NOT accounted for'}")
PY
# The wallet's audit of the store after the run (builds that have one).
"$build/src/server/zenvora-server" admin --data "$work/data" audit 2>/dev/null || true
exit "${status:-0}"
