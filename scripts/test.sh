#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite: a normal build
# with warnings as errors, then an AddressSanitizer + UndefinedBehaviorSanitizer
# build, then a ThreadSanitizer build of the tests that use threads (HTTP
# client, backends, room server and its Ludo logic, preferences store, main-loop
# queue), then the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
# Builds without debug information: the suite is compiled three times, and
# debug information is most of the compile and link time. -O2 as in the
# everyday build (GCC 12 raises false -Wrestrict errors at -O3); the sanitizer
# builds use -O1, enough for them to run fast.
configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENVORA_WERROR=ON \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "$@" >/dev/null
}
run_suite() {
  local dir=$1; shift
  configure "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
}

echo "== build and test =="
run_suite build
echo "== build and test with ASan + UBSan =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  run_suite build-asan -DZENVORA_SANITIZE=ON -DZENVORA_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE=-O1
echo "== threaded tests with TSan =="
configure build-tsan -DZENVORA_TSAN=ON -DZENVORA_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE=-O1
cmake --build build-tsan -j "$jobs" --target platform_tests zv_net_tests zv_server_tests zv_room_tests \
  zv_ludo_logic_tests
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" ctest --test-dir build-tsan -j "$jobs" --output-on-failure \
  --timeout 300 -R '^(MainLoopQueue|OwnedWork|PrefsStore|CurlHttp|Http|Backend|Admin|LocalServers|Room|Ludo(ServerTest|RecoveryTest|Restart|StakesTest|TableTest|TurnsTest)\.)'

# Fuzzing, bounded in time: the Ludo match's and the Teen Patti table's whole
# message handling (one clang build with ASan + UBSan), and the room server's
# frame reader. A crash fails the run and leaves its input in build-fuzz/.
fuzz_seconds=${ZENVORA_FUZZ_SECONDS:-30}
echo "== fuzzing, ${fuzz_seconds} s a target =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DZENVORA_FUZZ=ON -DZENVORA_SANITIZE=ON -DZENVORA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target ludo_match_fuzz teenpatti_table_fuzz
mkdir -p build-fuzz/corpus-ludo build-fuzz/corpus-teenpatti
ASAN_OPTIONS=quarantine_size_mb=16 build-fuzz/tests/ludo/match/fuzz/ludo_match_fuzz \
  -max_total_time="$fuzz_seconds" -timeout=10 -print_funcs=0 -max_len=4096 -artifact_prefix=build-fuzz/ \
  -dict=tests/ludo/match/fuzz/ludo.dict build-fuzz/corpus-ludo tests/ludo/match/fuzz/seeds
ASAN_OPTIONS=quarantine_size_mb=16 build-fuzz/tests/teenpatti/table/fuzz/teenpatti_table_fuzz \
  -max_total_time="$fuzz_seconds" -timeout=10 -artifact_prefix=build-fuzz/ \
  -dict=tests/teenpatti/table/fuzz/tags.dict build-fuzz/corpus-teenpatti tests/teenpatti/table/fuzz/corpus
cmake -S tests/server/room/fuzz -B build-room-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-room-fuzz
build-room-fuzz/room_frame_fuzz -max_total_time="$fuzz_seconds" -max_len=20000 \
  -artifact_prefix=build-room-fuzz/
