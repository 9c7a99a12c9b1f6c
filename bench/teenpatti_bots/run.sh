#!/usr/bin/env bash
# Teen Patti under load: zenvora-server pinned to two cores, zenvora-bots
# playing public Teen Patti tables of six for a minute (100 tables: 600
# bots), then the rounds under way played out. Prints the bots' figures, the
# server's CPU time per round, its memory and the wallet's audit.
#
#   bench/teenpatti_bots/run.sh       (settings below, as environment variables)
#
#   BUILD=DIR        build folder with zenvora-server and zenvora-bots (build)
#   TABLES=N         tables of six (100)
#   SECONDS_PLAY=S   play window (60)
#   PACE=S           bots' think time before each action (0.05)
#   PAUSE=S          the server's pause between a round's winner and the next
#                    round, the teenpatti_pause_seconds setting (1; default 5)
#   BOOT=N           boot of the tables (10)
#   SERVER_CPUS=L    cores the server is pinned to (0,1)
#   BOT_CPUS=L       cores the bots are pinned to (the rest)
#
# Server CPU per round: the server's user and system time over the play
# window (sampled when the bots start and stop looking for tables), divided
# by the rounds finished in that window. Memory: the server's resident set
# (VmRSS) when the window ends and its peak (VmHWM), from /proc.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
tables=${TABLES:-100}
play=${SECONDS_PLAY:-60}
pace=${PACE:-0.05}
pause=${PAUSE:-1}
boot=${BOOT:-10}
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

server=$build/src/server/zenvora-server
# Every bot starts with enough for its buy-in (the chaal limit, 128 boots)
# and a few top-ups.
"$server" admin --data "$work/data" set starting_balance $((128 * boot * 10)) >/dev/null
"$server" admin --data "$work/data" set teenpatti_pause_seconds "$pause" >/dev/null

# Cheap password hashing and no sign-up limit: hundreds of bots sign up from
# one address, and the figures are about the rounds.
taskset -c "$server_cpus" "$server" --data "$work/data" \
  --http-port 0 --ludo-port 0 --teenpatti-port 0 --threads 2 --hash-threads 2 \
  --max-connections 10000 --room-openings-per-address 100000 --signups-per-hour 0 \
  --argon2-ops 1 --argon2-memory-kib 8 \
  >"$work/ports" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do grep -q teenpatti "$work/ports" 2>/dev/null && break; sleep 0.1; done
http=$(sed -E 's/.*"http":([0-9]+).*/\1/' "$work/ports")
room=$(sed -E 's/.*"teenpatti":([0-9]+).*/\1/' "$work/ports")

tick=$(getconf CLK_TCK)
# The server's user + system time in seconds, and its memory in KiB.
cpu() { awk -v t="$tick" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$server_pid/stat"; }
mem() { awk '$1 == "VmRSS:" { r = $2 } $1 == "VmHWM:" { h = $2 } END { print r, h }' "/proc/$server_pid/status"; }

: >"$work/phases"
taskset -c "$bot_cpus" "$build/src/tools/bots/zenvora-bots" --game teenpatti \
  --backend "http://127.0.0.1:$http" --room "127.0.0.1:$room" --data "$work/data" \
  --server-log "$work/server.log" --tables "$tables" --boot "$boot" --seconds "$play" \
  --pace "$pace" --spread 5 \
  >"$work/report.json" 2> >(while IFS= read -r line; do
    case "$line" in
      "zenvora-bots: playing") echo "start $(cpu) $(mem)" >>"$work/phases" ;;
      "zenvora-bots: draining") echo "stop $(cpu) $(mem)" >>"$work/phases" ;;
      *) echo "$line" >&2 ;;
    esac
  done) || status=$?
sleep 0.2
cat "$work/report.json"
made=$(grep -c 'created: "teenPatti" by game' "$work/server.log" || true)
python3 - "$work/report.json" "$work/phases" "$tables" "$pace" "$pause" "$made" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
phases = {l.split()[0]: l.split()[1:] for l in open(sys.argv[2]) if l.strip()}
tables, pace, pause, made = sys.argv[3:7]
start, stop = float(phases["start"][0]), float(phases["stop"][0])
rss_start = int(phases["start"][1])
rss, peak = int(phases["stop"][1]), int(phases["stop"][2])
w = r["window"]
cpu = stop - start
per_round = cpu / w["rounds_finished"] if w["rounds_finished"] else float("nan")
c = r["coins"]
print(f"tables {tables} of six ({made} made by the server), {r['bots']} bots, pace {pace} s, "
      f"pause {pause} s, window {w['seconds']} s")
print(f"rounds finished    {w['rounds_finished']} in the window, {r['rounds_finished']} with the drain")
print(f"rounds per second  {w['rounds_per_second']}")
print(f"server CPU         {cpu:.2f} s in the window, {per_round * 1000:.2f} ms per round")
print(f"server memory      {rss / 1024:.1f} MiB resident at the window's end "
      f"({rss_start / 1024:.1f} MiB when play began), peak {peak / 1024:.1f} MiB")
print(f"protocol errors    {r['protocol_errors']}")
print(f"coins              before {c['start']}, after {c['end']}, held by the server "
      f"{c['held_by_server']}, commissions {c['commissions']}: "
      f"{'all accounted for' if c['accounted'] else 'NOT accounted for'}")
PY
# The wallet's audit of the store after the run.
"$server" admin --data "$work/data" audit || true
exit "${status:-0}"
