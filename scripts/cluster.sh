#!/usr/bin/env bash
# A cluster on this machine, on loopback: one PostgreSQL (the store every node
# shares), one Redis (matchmaking and presence of every node) and N
# zenvora-server nodes.
#
#   scripts/cluster.sh up [N]   starts the store, Redis and N nodes (3), prints their addresses
#   scripts/cluster.sh status   what runs, with the addresses
#   scripts/cluster.sh down     stops what `up` started, and nothing else
#
# Everything lives in one folder (ZENVORA_CLUSTER_DIR, default build/cluster):
# the PostgreSQL and Redis folders, the nodes' data folder (the room files,
# and the SQLite store when that is the store), and each node's log and ports.
# Each node lists its own rooms there (rooms-KIND-NODE.json): `zenvora-server
# admin --data DIR/data rooms` prints every node's, and so does `admin
# --presence redis://127.0.0.1:PORT rooms`, from Redis.
# `down` stops only the processes whose ids `up` wrote there, after checking
# that each is still the program it started. Settings: ZENVORA_SERVER (the
# zenvora-server program, default build/src/server/zenvora-server),
# ZENVORA_CLUSTER_REDIS_PORT (6390), ZENVORA_CLUSTER_PG_PORT (a free one).
# Redis keeps nothing on disk: a restart comes back empty and the nodes
# register again.
#
# The store: STORE=postgres or STORE=sqlite. PostgreSQL is the default when
# its programs are installed (/usr/lib/postgresql/*/bin), else one SQLite data
# folder that every node shares (the wallet's node leases allow that).
# PostgreSQL runs from $dir/postgres/data, made by initdb; under root it runs
# as the postgres system user (from the Debian package), which must be able
# to reach the cluster's folder. It listens on 127.0.0.1 only, no Unix
# socket, and asks for a password (scram-sha-256): a random one, written to
# $dir/postgres.pgpass (mode 600), which the nodes read through PGPASSFILE,
# so no password is on any command line or in any log.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${ZENVORA_CLUSTER_DIR:-$PWD/build/cluster}
server=${ZENVORA_SERVER:-$PWD/build/src/server/zenvora-server}
redis_port=${ZENVORA_CLUSTER_REDIS_PORT:-6390}
pgpass=$dir/postgres.pgpass
pg_user=zenvora pg_db=zenvora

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
  elif [ "$1" = postgres ]; then
    program=postgres mark="$dir/postgres/data"
  else
    program=zenvora-server mark="$dir"
  fi
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$program" ] || return 0
  if tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$mark"; then
    echo "$pid"
  fi
}

# stop NAME [SIGNAL]: SIGTERM (or SIGNAL), then SIGKILL after 10 s, for the
# recorded process only.
stop() {
  local pid
  pid=$(pid_of "$1")
  if [ -n "$pid" ]; then
    kill "-${2:-TERM}" "$pid" 2>/dev/null || true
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

# The newest installed PostgreSQL's bin folder, nothing when none.
pg_bin() {
  local b
  for b in $(printf '%s\n' /usr/lib/postgresql/*/bin | sort -t/ -k4 -n -r); do
    if [ -x "$b/postgres" ] && [ -x "$b/initdb" ] && [ -x "$b/pg_ctl" ]; then
      echo "$b"
      return
    fi
  done
}

# The store of this `up`: STORE if set, else PostgreSQL when installed.
choose_store() {
  case "${STORE:-}" in
    postgres)
      [ -n "$(pg_bin)" ] || die "STORE=postgres, but PostgreSQL is not installed (scripts/setup.sh installs it)"
      store=postgres
      ;;
    sqlite) store=sqlite ;;
    "")
      if [ -n "$(pg_bin)" ]; then
        store=postgres
      else
        store=sqlite
        echo "cluster: PostgreSQL is not installed (no /usr/lib/postgresql/*/bin): the nodes share one SQLite store"
      fi
      ;;
    *) die "STORE is postgres or sqlite, not '$STORE'" ;;
  esac
}

# as_pg COMMAND...: runs COMMAND as the user PostgreSQL runs as (postgres
# under root, else this user), in its folder.
as_pg() {
  if [ "$(id -u)" = 0 ]; then
    (cd "$dir/postgres" && runuser -u postgres -- "$@")
  else
    (cd "$dir/postgres" && "$@")
  fi
}

# A loopback port nothing answers on.
free_port() {
  local p
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % 12000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return
    fi
  done
  die "no free loopback port for PostgreSQL"
}

pg_port() {
  cat "$dir/postgres/port" 2>/dev/null || true
}

pg_uri() {
  echo "postgres://$pg_user@127.0.0.1:$(pg_port)/$pg_db"
}

# psql_pg SQL [DB]: one question to the cluster's PostgreSQL, the answer bare.
psql_pg() {
  PGPASSFILE=$pgpass PGCONNECT_TIMEOUT=5 "$(pg_bin)/psql" -X -q -t -A -v ON_ERROR_STOP=1 \
    -h 127.0.0.1 -p "$(pg_port)" -U "$pg_user" -d "${2:-postgres}" -c "$1"
}

start_postgres() {
  local bin data=$dir/postgres/data port password
  bin=$(pg_bin)
  if [ -n "$(pid_of postgres)" ]; then return; fi
  if [ "$(id -u)" = 0 ]; then
    id postgres >/dev/null 2>&1 || die "no postgres system user to run PostgreSQL as (scripts/setup.sh installs it)"
  fi
  mkdir -p "$dir/postgres"
  [ "$(id -u)" = 0 ] && chown postgres: "$dir/postgres"
  as_pg test -w "$dir/postgres" ||
    die "the postgres user cannot reach $dir/postgres: give the folders above it o+x, or set ZENVORA_CLUSTER_DIR"
  if [ ! -f "$data/PG_VERSION" ]; then
    rm -rf "$data"
    password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    (umask 077 && echo "127.0.0.1:*:*:$pg_user:$password" >"$pgpass")
    # initdb reads the password from a file of the postgres user's, removed after.
    (umask 077 && echo "$password" >"$dir/postgres/password")
    [ "$(id -u)" = 0 ] && chown postgres: "$dir/postgres/password"
    if ! as_pg "$bin/initdb" -D "$data" -U "$pg_user" --pwfile="$dir/postgres/password" \
      --auth-host=scram-sha-256 --auth-local=scram-sha-256 -E UTF8 --no-locale \
      >"$dir/postgres/initdb.log" 2>&1; then
      rm -f "$dir/postgres/password"
      tail -n 5 "$dir/postgres/initdb.log" >&2 || true
      die "initdb failed (see $dir/postgres/initdb.log)"
    fi
    rm -f "$dir/postgres/password"
  fi
  [ -f "$pgpass" ] || die "$pgpass is missing: the nodes cannot sign in to $data (remove $dir/postgres to start afresh)"
  for _ in 1 2 3; do
    port=${ZENVORA_CLUSTER_PG_PORT:-$(free_port)}
    echo "$port" >"$dir/postgres/port"
    if as_pg "$bin/pg_ctl" -D "$data" -l "$dir/postgres/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories= -c max_connections=100" \
      start >/dev/null 2>&1; then
      head -n 1 "$data/postmaster.pid" >"$dir/postgres.pid"
      break
    fi
    [ -n "${ZENVORA_CLUSTER_PG_PORT:-}" ] && break
  done
  if [ -z "$(pid_of postgres)" ]; then
    tail -n 5 "$dir/postgres/server.log" >&2 2>/dev/null || true
    die "PostgreSQL did not start (see $dir/postgres/server.log)"
  fi
  if [ "$(psql_pg "SELECT 1 FROM pg_database WHERE datname = '$pg_db'")" != 1 ]; then
    psql_pg "CREATE DATABASE $pg_db" >/dev/null || die "cannot create the database $pg_db"
  fi
}

# The store every node shares: PostgreSQL or one SQLite folder; the data
# folder holds the room files in both.
start_store() {
  mkdir -p "$dir/data"
  echo "$store" >"$dir/store"
  if [ "$store" = postgres ]; then start_postgres; fi
}
store_flags() {
  echo "--data $dir/data"
  if [ "$store" = postgres ]; then echo "--store $(pg_uri)"; fi
}

start_node() {
  local n=$1 name="node-$1"
  if [ -n "$(pid_of "$name")" ]; then return; fi
  mkdir -p "$dir/$name"
  # shellcheck disable=SC2046
  PGPASSFILE=$pgpass "$server" $(store_flags) --http-port 0 --ludo-port 0 --teenpatti-port 0 \
    --presence "redis://127.0.0.1:$redis_port" </dev/null >"$dir/$name/ports.json" \
    2>"$dir/$name/server.log" &
  echo $! >"$dir/$name.pid"
  for _ in $(seq 100); do
    # The whole line: the node may write it in more than one piece.
    grep -q '"teenpatti":[0-9]*}' "$dir/$name/ports.json" 2>/dev/null && return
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
  pid=$(pid_of postgres)
  if [ -n "$pid" ]; then
    echo "postgres $(pg_uri)  (pid $pid)"
    any=1
  fi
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
    choose_store
    start_redis
    start_store
    for n in $(seq "$count"); do start_node "$n"; done
    status
    ;;
  down)
    for name in $(nodes); do stop "$name"; done
    stop redis
    # Fast shutdown: the nodes are gone, nothing is left to wait for.
    stop postgres INT
    ;;
  status)
    status
    ;;
  *)
    echo "usage: scripts/cluster.sh up [N] | status | down" >&2
    exit 2
    ;;
esac
