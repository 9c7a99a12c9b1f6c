#!/usr/bin/env bash
# scripts/cluster.sh up 2, status and down in a folder of its own: Redis and
# both nodes come up and register, their addresses are printed, and down
# stops them and leaves a process it did not start alone.
set -euo pipefail
server=$1
repo="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v redis-server >/dev/null; then
  echo "redis-server is not installed (scripts/setup.sh installs it): skipped"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-cluster-XXXXXX")
export ZENVORA_CLUSTER_DIR=$work ZENVORA_SERVER=$server
# Below the ephemeral range, where no client socket of a parallel test sits.
export ZENVORA_CLUSTER_REDIS_PORT=$((20000 + RANDOM % 12000))
bystander=""
cleanup() {
  "$repo/scripts/cluster.sh" down >/dev/null 2>&1 || true
  [ -n "$bystander" ] && kill "$bystander" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

up=$("$repo/scripts/cluster.sh" up 2)
echo "$up"
grep -q "^redis   redis://127.0.0.1:$ZENVORA_CLUSTER_REDIS_PORT" <<<"$up" || fail "no Redis line"
[ "$(grep -c '^node-[12] .*http://127.0.0.1:[0-9]*  ludo ws://127.0.0.1:[0-9]*  teenpatti ws://127.0.0.1:[0-9]*' <<<"$up")" = 2 ] ||
  fail "not two nodes with their addresses"

# Each node registered with Redis, once per game.
for game in ludo teenpatti; do
  n=0
  for _ in $(seq 50); do
    n=$(redis-cli -p "$ZENVORA_CLUSTER_REDIS_PORT" --scan --pattern "zv:$game:node:*" | wc -l)
    [ "$n" = 2 ] && break
    sleep 0.1
  done
  [ "$n" = 2 ] || fail "$n $game nodes registered, not 2"
done

# A process up did not start, recorded as a node: down leaves it alone.
sleep 60 &
bystander=$!
echo "$bystander" >"$work/node-9.pid"
down=$("$repo/scripts/cluster.sh" down)
echo "$down"
[ "$(grep -c '^cluster: stopped ' <<<"$down")" = 3 ] || fail "down did not stop the three"
kill -0 "$bystander" 2>/dev/null || fail "down stopped a process it did not start"
redis-cli -p "$ZENVORA_CLUSTER_REDIS_PORT" ping >/dev/null 2>&1 && fail "Redis still answers"
status=$("$repo/scripts/cluster.sh" status)
grep -q "nothing runs" <<<"$status" || fail "status after down: $status"
echo "ok"
