#!/usr/bin/env bash
# A cluster on this machine, on loopback: one Redis (matchmaking and presence
# of every node) and N zenvora-server nodes that share one store.
#
#   scripts/cluster.sh up [N]   starts Redis and N nodes (3), prints their addresses
#   scripts/cluster.sh status   what runs, with the addresses
#   scripts/cluster.sh down     stops what `up` started, and nothing else
#
# Everything lives in one folder (ZENVORA_CLUSTER_DIR, default build/cluster):
# the Redis folder, the store's data folder, and each node's log and ports.
# `down` stops only the processes whose ids `up` wrote there, after checking
# that each is still the program it started. Settings: ZENVORA_SERVER (the
# zenvora-server program, default build/src/server/zenvora-server),
# ZENVORA_CLUSTER_REDIS_PORT (6390). Redis keeps nothing on disk: a restart
# comes back empty and the nodes register again.
#
# The store: for now every node runs on one SQLite data folder (the wallet's
# node leases let several processes share it). PostgreSQL takes its place in
# start_store / store_flags once the server speaks it.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${ZENVORA_CLUSTER_DIR:-$PWD/build/cluster}
server=${ZENVORA_SERVER:-$PWD/build/src/server/zenvora-server}
redis_port=${ZENVORA_CLUSTER_REDIS_PORT:-6390}

die() {
  echo "cluster: $*" >&2
  exit 1
}

# pid_of NAME: the recorded process id of NAME, if that process still runs
# the program it was started as (its name, and this cluster's folder or
# Redis port on its command line); nothing otherwise.
pid_of() {
  local file="$dir/$1.pid" pid program mark
  [ -f "$file" ] || return 0
  pid=$(cat "$file")
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  [ -r "/proc/$pid/cmdline" ] || return 0
  if [ "$1" = redis ]; then
    program=redis-server mark="127.0.0.1:$redis_port"
  else
    program=zenvora-server mark="$dir"
  fi
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$program" ] || return 0
  if tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$mark"; then
    echo "$pid"
  fi
}

# stop NAME: SIGTERM, then SIGKILL after 10 s, for the recorded process only.
stop() {
  local pid
  pid=$(pid_of "$1")
  if [ -n "$pid" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "cluster: $1 did not stop within 10 s; killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
    echo "cluster: stopped $1 (pid $pid)"
  fi
  rm -f "$dir/$1.pid"
}

start_redis() {
  command -v redis-server >/dev/null || die "redis-server is missing: run scripts/setup.sh"
  if [ -n "$(pid_of redis)" ]; then return; fi
  if redis-cli -p "$redis_port" ping >/dev/null 2>&1; then
    die "port $redis_port already answers as a Redis not started here; set ZENVORA_CLUSTER_REDIS_PORT"
  fi
  mkdir -p "$dir/redis"
  redis-server --port "$redis_port" --bind 127.0.0.1 --protected-mode yes --save "" \
    --appendonly no --dir "$dir/redis" --logfile "$dir/redis/redis.log" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/redis.pid"
  for _ in $(seq 50); do
    redis-cli -p "$redis_port" ping >/dev/null 2>&1 && return
    sleep 0.1
  done
  tail -n 5 "$dir/redis/redis.log" >&2 2>/dev/null || true
  die "Redis did not answer on port $redis_port (see $dir/redis/redis.log)"
}

# The store every node shares. PostgreSQL goes here: initdb into
# $dir/postgres under a dedicated system user, pg_ctl start, and store_flags
# then names it with --store postgres://...
start_store() {
  mkdir -p "$dir/data"
}
store_flags() {
  echo "--data $dir/data"
}

start_node() {
  local n=$1 name="node-$1"
  if [ -n "$(pid_of "$name")" ]; then return; fi
  mkdir -p "$dir/$name"
  # shellcheck disable=SC2046
  "$server" $(store_flags) --http-port 0 --ludo-port 0 --teenpatti-port 0 \
    --presence "redis://127.0.0.1:$redis_port" </dev/null >"$dir/$name/ports.json" \
    2>"$dir/$name/server.log" &
  echo $! >"$dir/$name.pid"
  for _ in $(seq 100); do
    [ -s "$dir/$name/ports.json" ] && return
    kill -0 "$(cat "$dir/$name.pid")" 2>/dev/null || break
    sleep 0.1
  done
  die "node $n did not start (see $dir/$name/server.log)"
}

# The addresses of a node from its ports line: {"http":P,"ludo":P,"teenpatti":P}.
addresses() {
  local line
  line=$(head -n 1 "$dir/$1/ports.json" 2>/dev/null || true)
  local http ludo teenpatti
  http=$(sed -n 's/.*"http":\([0-9]*\).*/\1/p' <<<"$line")
  ludo=$(sed -n 's/.*"ludo":\([0-9]*\).*/\1/p' <<<"$line")
  teenpatti=$(sed -n 's/.*"teenpatti":\([0-9]*\).*/\1/p' <<<"$line")
  echo "http://127.0.0.1:$http  ludo ws://127.0.0.1:$ludo  teenpatti ws://127.0.0.1:$teenpatti"
}

nodes() {
  local f
  for f in "$dir"/node-*.pid; do
    [ -e "$f" ] || continue
    basename "$f" .pid
  done | sort -t- -k2 -n
}

status() {
  local any=0 pid name
  pid=$(pid_of redis)
  if [ -n "$pid" ]; then
    echo "redis   redis://127.0.0.1:$redis_port  (pid $pid)"
    any=1
  fi
  for name in $(nodes); do
    pid=$(pid_of "$name")
    if [ -n "$pid" ]; then
      printf '%-7s %s  (pid %s)\n' "$name" "$(addresses "$name")" "$pid"
    else
      printf '%-7s not running (see %s)\n' "$name" "$dir/$name/server.log"
    fi
    any=1
  done
  [ $any = 1 ] || echo "cluster: nothing runs from $dir"
}

case "${1:-}" in
  up)
    count=${2:-3}
    [[ "$count" =~ ^[1-9][0-9]*$ ]] || die "up takes a number of nodes"
    [ -x "$server" ] || die "no $server: build first (cmake --build build)"
    mkdir -p "$dir"
    start_redis
    start_store
    for n in $(seq "$count"); do start_node "$n"; done
    status
    ;;
  down)
    for name in $(nodes); do stop "$name"; done
    stop redis
    ;;
  status)
    status
    ;;
  *)
    echo "usage: scripts/cluster.sh up [N] | status | down" >&2
    exit 2
    ;;
esac
