#!/usr/bin/env bash
# The scaling curve: compare.sh's neutral load (LOADS=ws) for every client
# count and rate below, ROUNDS rounds each (1 by default: the curve's points
# are single runs; compare.sh at 2,000 clients gives the medians), the
# median lines collected in OUT (JSON lines with clients and rate added),
# then drawn by plot_curve.py as an SVG.
#
#   BUILD=build bash bench/room_load/curve.sh [OUT] [SVG]
set -euo pipefail
cd "$(dirname "$0")/../.."
OUT=${1:-/tmp/zenvora-room-curve.jsonl}
SVG=${2:-docs/room-load-curve.svg}
COUNTS=${COUNTS:-1000 2000 5000 10000}
RATES=${RATES:-5 10}
: >"$OUT"
for n in $COUNTS; do
  for r in $RATES; do
    CLIENTS=$n RATE=$r LOADS=ws ROUNDS=${ROUNDS:-1} bash bench/room_load/compare.sh |
      python3 -c '
import json, sys
n, r = int(sys.argv[1]), float(sys.argv[2])
for line in sys.stdin:
    if line.startswith("{\"median_of\""):
        j = json.loads(line)
        j.update(clients=n, rate=r)
        print(json.dumps(j))
' "$n" "$r" >>"$OUT"
  done
done
python3 bench/room_load/plot_curve.py "$OUT" "$SVG"
