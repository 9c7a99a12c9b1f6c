#!/usr/bin/env bash
# Takes the screenshots of the main scenes kept in docs/: runs the window tour
# (every screen and panel) and the Teen Patti tour (six players mid-round, a
# side show, a show) under Xvfb with the software renderer, checks that no
# placeholder picture was drawn, and copies the main scenes into docs/. Every
# shot stays in the work folder for looking at.
#   bash bench/window/screenshots.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
work=${2:-$(mktemp -d /tmp/zenvora-shots.XXXXXX)}
zenvora="$build/src/tools/zenvora"
[ -x "$zenvora" ] || { echo "no $zenvora: build it first" >&2; exit 2; }
mkdir -p "$work/tour" "$work/teenpatti"
run() {
  local dir=$1; shift
  (cd "$dir" && SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$OLDPWD/$zenvora" --software --data data "$@" > out.txt 2> err.txt) || true
  if grep -q '"placeholders":\[[^]]' "$dir/out.txt"; then
    echo "placeholders drawn in $dir:" >&2
    grep '"placeholders":\[[^]]' "$dir/out.txt" >&2
    exit 1
  fi
  if grep -q '"error"' "$dir/out.txt"; then
    echo "a tour command failed in $dir:" >&2
    grep '"error"' "$dir/out.txt" >&2
    exit 1
  fi
}
run "$work/tour" --script "$PWD/bench/window/tour.txt"
run "$work/teenpatti" --scripted-room --script "$PWD/bench/window/teenpatti_tour.txt"
while read -r shot kept; do
  cp "$work/$shot" "docs/$kept"
done <<'LIST'
tour/01-login.png login.png
tour/06-create-filled.png sign-up.png
tour/10-main-lobby.png main-lobby.png
tour/20-ludo-lobby.png ludo-lobby.png
tour/30-colour-selection.png colour-selection.png
tour/32-match.png ludo-match.png
tour/35-winner.png ludo-winner.png
teenpatti/teenpatti-table.png teenpatti-table.png
teenpatti/teenpatti-side-show.png teenpatti-side-show.png
teenpatti/teenpatti-show.png teenpatti-show.png
LIST
echo "screenshots in $work; the main scenes copied to docs/"
