#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite: a normal build
# with warnings as errors, then an AddressSanitizer + UndefinedBehaviorSanitizer
# build, then a ThreadSanitizer build of the tests that use threads (HTTP
# client, backends, room server, preferences store, main-loop queue).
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
  run_suite build-asan -DZENVORA_SANITIZE=ON -DZENVORA_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE=-O1
echo "== threaded tests with TSan =="
configure build-tsan -DZENVORA_TSAN=ON -DZENVORA_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE=-O1
cmake --build build-tsan -j "$jobs" --target platform_tests zv_net_tests zv_server_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -j "$jobs" --output-on-failure \
  --timeout 300 -R '^(MainLoopQueue|OwnedWork|PrefsStore|CurlHttp|Http|Backend|Admin|LocalServers|Room)'
