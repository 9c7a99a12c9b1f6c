#!/usr/bin/env bash
# Installs what is missing, builds and opens Zenvora in a window on the
# embedded local servers. Without a display it says so, shows how to run the
# window under Xvfb, and opens the headless driver's prompt instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The same build as the test script's first one, so neither rebuilds the other's work.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
data=${ZENVORA_DATA:-"$HOME/.local/share/zenvora"}
# The embedded servers' bots (table_bots in $data/settings.toml, 3 unless told)
# take the free seats of a public Ludo table where a player has waited a few
# seconds, so online matches play at once; their log is $data/server.log.
mkdir -p "$data"

# Builds a target quietly: a build that takes more than a moment says so, and
# its output goes to a log that is shown only when the build fails.
build() {
  local log=build/play-build.log
  (sleep 2 && echo "play: building $1 (the first build takes a few minutes)" >&2) &
  local note=$!
  if ! cmake --build build -j "$(nproc)" --target "$1" >"$log" 2>&1; then
    kill "$note" 2>/dev/null || true
    tail -n 40 "$log" >&2
    echo "play: the build failed; its whole output is in $log" >&2
    exit 1
  fi
  kill "$note" 2>/dev/null || true
}

headless() {
  cat >&2 <<'TEXT'
play: to run the window without a screen, start it under Xvfb, for example
play:   xvfb-run -a build/src/tools/zenvora --script FILE
play: with screenshot commands in FILE (zenvora --help lists the options).
play: opening the headless prompt instead.
TEXT
  build zenvora-driver
  echo "Zenvora headless prompt: type commands (help lists them), Ctrl-D quits."
  exec build/src/tools/zenvora-driver --data "$data" --local "$@"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display here (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  headless "$@"
fi
build zenvora
status=0
build/src/tools/zenvora --data "$data" "$@" || status=$?
# Status 1 without a script: the window could not be opened (zenvora said why).
if [ "$status" -eq 1 ] && [[ " $* " != *" --script "* ]]; then headless; fi
exit "$status"
