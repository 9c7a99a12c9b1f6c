#!/usr/bin/env bash
# scripts/cluster.sh up 2, status and down in a folder of its own: the store
# (PostgreSQL when installed), Redis and both nodes come up and register,
# their addresses are printed, and down stops them and leaves a process it
# did not start alone. With PostgreSQL the nodes really keep their wallet
# there, its password is on no command line and in no log, and STORE=sqlite
# still brings up a cluster on one SQLite folder.
set -euo pipefail
server=$1
repo="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v redis-server >/dev/null; then
  echo "redis-server is not installed (scripts/setup.sh installs it): skipped"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-cluster-XXXXXX")
# PostgreSQL runs as the postgres user under root: it must reach its folder.
chmod 711 "$work"
postgres=0
ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1 && postgres=1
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
expected=3
if [ $postgres = 1 ]; then
  expected=4
  grep -q '^postgres postgres://zenvora@127.0.0.1:[0-9]*/zenvora  (pid [0-9]*)$' <<<"$up" ||
    fail "no PostgreSQL line"
  pg_port=$(sed -n 's|^postgres postgres://zenvora@127.0.0.1:\([0-9]*\)/.*|\1|p' <<<"$up")
  # Both nodes hold a wallet lease in the cluster's database.
  leases=$(PGPASSFILE=$work/postgres.pgpass psql -X -tA -h 127.0.0.1 -p "$pg_port" -U zenvora \
    -d zenvora -c "SELECT COUNT(*) FROM wallet_nodes")
  [ "$leases" = 2 ] || fail "$leases nodes in the PostgreSQL store, not 2"
  grep -q "store postgresql 127.0.0.1:$pg_port/zenvora" "$work/node-1/server.log" ||
    fail "node-1 does not run on PostgreSQL"
  # Without the password file, the database refuses.
  psql -X -w -tA -h 127.0.0.1 -p "$pg_port" -U zenvora -d zenvora -c "SELECT 1" >/dev/null 2>&1 &&
    fail "PostgreSQL lets anyone in without a password"
  password=$(cut -d: -f5 "$work/postgres.pgpass")
  [ ${#password} -ge 16 ] || fail "a short password: ${#password} characters"
  for f in /proc/[0-9]*/cmdline; do
    if { tr '\0' ' ' <"$f"; } 2>/dev/null | grep -qF -- "$password"; then fail "the password on a command line: $f"; fi
  done
  if grep -rlF -- "$password" "$work" | grep -v '/postgres.pgpass$'; then fail "the password in a file"; fi
  [ "$(stat -c %a "$work/postgres.pgpass")" = 600 ] || fail "the password file is open to others"
fi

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
[ "$(grep -c '^cluster: stopped ' <<<"$down")" = $expected ] || fail "down did not stop the $expected"
kill -0 "$bystander" 2>/dev/null || fail "down stopped a process it did not start"
redis-cli -p "$ZENVORA_CLUSTER_REDIS_PORT" ping >/dev/null 2>&1 && fail "Redis still answers"
status=$("$repo/scripts/cluster.sh" status)
grep -q "nothing runs" <<<"$status" || fail "status after down: $status"
if [ $postgres = 1 ]; then
  (exec 3<>"/dev/tcp/127.0.0.1/$pg_port") 2>/dev/null && fail "PostgreSQL still answers"
  # The SQLite store on request: no PostgreSQL line, the node on its file.
  rm -f "$work/node-9.pid"
  up=$(STORE=sqlite "$repo/scripts/cluster.sh" up 1)
  grep -q '^postgres' <<<"$up" && fail "STORE=sqlite started PostgreSQL"
  grep -q '^node-1 .*http://' <<<"$up" || fail "no node on SQLite"
  [ -s "$work/data/zenvora-server.db" ] || fail "the node keeps no SQLite store"
  "$repo/scripts/cluster.sh" down >/dev/null
fi
echo "ok"
