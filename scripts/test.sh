#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite: a normal build
# with warnings as errors, then an AddressSanitizer + UndefinedBehaviorSanitizer
# build, then a ThreadSanitizer build of the tests that use threads (HTTP
# client, backends, room server with its matchmaking and Ludo logic, the
# wallet, preferences store, main-loop queue), then the fuzz targets for a
# bounded time. The time of each stage is printed at the end, also when a
# stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=()
report() {
  local rc=$?
  if [ ${#stages[@]} -gt 0 ]; then
    echo "== time of each stage =="
    printf '  %s\n' "${stages[@]}"
    printf '  %-28s %5d s\n' "total" "$SECONDS"
  fi
  exit $rc
}
trap report EXIT
# stage NAME COMMAND...: runs the command and records how long it took.
stage() {
  local name=$1 t0=$SECONDS
  shift
  "$@"
  stages+=("$(printf '%-28s %5d s' "$name" $((SECONDS - t0)))")
}

stage "setup" bash scripts/setup.sh

jobs=$(nproc)
# Most of the suite's time is real time (turn timers, whole matches in real
# time), not CPU: more tests at once than cores keeps the cores busy.
test_jobs=$((jobs * 4 > 24 ? 24 : jobs * 4))

# ccache when present: a second run of the suite compiles only what changed.
# Depend mode reads the compiler's own dependency files, so a miss costs no
# extra preprocessor run; the base folder lets clones in other places share.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_DEPEND=${CCACHE_DEPEND:-1} CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
fi

# Builds without debug information: the suite is compiled three times, and
# debug information is most of the compile and link time. -O2 as in the
# everyday build (GCC 12 raises false -Wrestrict errors at -O3); the sanitizer
# builds use -O1, enough for them to run fast. Each test program compiles its
# files in batches (ZENVORA_UNITY_TESTS), so the fixtures' headers and
# templates are compiled once a batch rather than once a file.
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENVORA_WERROR=ON \
    -DZENVORA_UNITY_TESTS=ON "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "${launcher[@]}" "$@" >/dev/null
}
# Runs ctest in DIR; later builds start with the first build's record of how
# long each test took, so the slowest start first.
run_tests() {
  local dir=$1
  shift
  if [ "$dir" != build ] && [ -f build/Testing/Temporary/CTestCostData.txt ]; then
    mkdir -p "$dir/Testing/Temporary"
    cp build/Testing/Temporary/CTestCostData.txt "$dir/Testing/Temporary/"
  fi
  ctest --test-dir "$dir" -j "$test_jobs" --output-on-failure --timeout 300 "$@"
}

echo "== build and test =="
configure build
stage "build" cmake --build build -j "$jobs"
stage "test" run_tests build

echo "== build and test with ASan + UBSan =="
# The leak checker's list of suppressions used stays out of the programs'
# standard error, which some tests read line by line.
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
configure build-asan -DZENVORA_SANITIZE=ON -DZENVORA_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE=-O1
stage "ASan+UBSan build" cmake --build build-asan -j "$jobs"
stage "ASan+UBSan test" run_tests build-asan
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

echo "== threaded tests with TSan =="
configure build-tsan -DZENVORA_TSAN=ON -DZENVORA_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE=-O1
stage "TSan build" cmake --build build-tsan -j "$jobs" --target platform_tests zv_net_tests \
  zv_server_tests zv_room_tests zv_ludo_logic_tests zv_teenpatti_logic_tests zv_wallet_tests \
  zv_metrics_tests zv_redis_tests zv_postgres_tests
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
  stage "TSan test" run_tests build-tsan \
  -R '^(MainLoopQueue|OwnedWork|PrefsStore|CurlHttp|Http|Backend|Admin|LocalServers|Room|EventRounds|Transports/RoomClientOverEither|Matchmaker|Presence|RedisRoomsTest|RedisClusterTest|RedirectTest|RedirectLinkTest|RedirectLinkTlsTest|Wallet|zv_postgres_tests|Metrics|Ludo(ServerTest|RecoveryTest|Restart|TableTest|TableRoomTest|TurnsTest)\.|TpServerTest\.)'

# Fuzzing, bounded in time: the Ludo match's and the Teen Patti table's whole
# message handling (one clang build with ASan + UBSan, of the fuzz targets and
# what they link only), and the room server's frame reader. A crash fails the
# run and leaves its input in build-fuzz/ or build-room-fuzz/.
fuzz_seconds=${ZENVORA_FUZZ_SECONDS:-30}
echo "== fuzzing, ${fuzz_seconds} s a target =="
build_fuzzers() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DZENVORA_FUZZ=ON -DZENVORA_SANITIZE=ON -DZENVORA_BENCH=OFF \
    "${launcher[@]}" >/dev/null
  cmake --build build-fuzz -j "$jobs" --target ludo_match_fuzz teenpatti_table_fuzz \
    teenpatti_room_client_fuzz
  cmake -S tests/server/room/fuzz -B build-room-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    "${launcher[@]}" >/dev/null
  cmake --build build-room-fuzz -j "$jobs"
}
stage "fuzz build" build_fuzzers
mkdir -p build-fuzz/corpus-ludo build-fuzz/corpus-teenpatti build-fuzz/corpus-teenpatti-room
fuzz_ludo() {
  ASAN_OPTIONS=quarantine_size_mb=16 build-fuzz/tests/ludo/match/fuzz/ludo_match_fuzz \
    -max_total_time="$fuzz_seconds" -timeout=10 -print_funcs=0 -max_len=4096 -artifact_prefix=build-fuzz/ \
    -dict=tests/ludo/match/fuzz/ludo.dict build-fuzz/corpus-ludo tests/ludo/match/fuzz/seeds
}
fuzz_teenpatti() {
  ASAN_OPTIONS=quarantine_size_mb=16 build-fuzz/tests/teenpatti/table/fuzz/teenpatti_table_fuzz \
    -max_total_time="$fuzz_seconds" -timeout=10 -artifact_prefix=build-fuzz/ \
    -dict=tests/teenpatti/table/fuzz/tags.dict build-fuzz/corpus-teenpatti tests/teenpatti/table/fuzz/corpus
}
fuzz_teenpatti_room() {
  ASAN_OPTIONS=quarantine_size_mb=16 build-fuzz/tests/teenpatti/table/fuzz/teenpatti_room_client_fuzz \
    -max_total_time="$fuzz_seconds" -timeout=10 -artifact_prefix=build-fuzz/ -max_len=4096 \
    -dict=tests/teenpatti/table/fuzz/tags.dict build-fuzz/corpus-teenpatti-room \
    tests/teenpatti/table/fuzz/room_corpus
}
fuzz_room() {
  mkdir -p build-room-fuzz/corpus
  build-room-fuzz/room_frame_fuzz -max_total_time="$fuzz_seconds" -max_len=20000 \
    -artifact_prefix=build-room-fuzz/ build-room-fuzz/corpus tests/server/room/fuzz/corpus
}
# Each fuzzer is one process on one core: as many run at once as there are
# cores, each for its whole time, its output in build-fuzz/NAME.log (the end
# of it printed; all of it when it fails).
fuzz_all() {
  local names=(ludo teenpatti teenpatti_room room) running=() failed=()
  local name
  finish() {
    local pid=$1 name=$2
    if wait "$pid"; then
      echo "-- fuzz $name: passed"
      tail -n 3 "build-fuzz/$name.log"
    else
      echo "-- fuzz $name: FAILED"
      cat "build-fuzz/$name.log"
      failed+=("$name")
    fi
  }
  for name in "${names[@]}"; do
    "fuzz_$name" >"build-fuzz/$name.log" 2>&1 &
    running+=("$! $name")
    if [ ${#running[@]} -ge "$jobs" ]; then
      finish ${running[0]}
      running=("${running[@]:1}")
    fi
  done
  for r in "${running[@]}"; do finish $r; done
  [ ${#failed[@]} -eq 0 ]
}
stage "fuzzing" fuzz_all
