#!/usr/bin/env bash
# Installs what is missing, builds and starts the client on the embedded local
# servers. Until the window lands this is the driver's interactive prompt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zenvora-driver
data=${ZENVORA_DATA:-"$HOME/.local/share/zenvora"}
mkdir -p "$data"
echo "Zenvora headless prompt: type commands (help lists them), Ctrl-D quits."
exec build/src/tools/zenvora-driver --data "$data" --local "$@"
