#!/usr/bin/env bash
# Screenshots of the desktop program's windows in a light and a dark palette and at 2x
# scale, and on a small screen (800 x 500 logical pixels) in both palettes at 1x and 2x,
# each look in a private X display and D-Bus session: out/screenshots/*.png.
# Usage: scripts/screenshots.sh [build dir]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=out/screenshots

cmake --build "$BUILD" --target tonvera >/dev/null
mkdir -p "$OUT"
# Only this script's own pictures are replaced; other scripts write beside them.
for name in main-window main-chapters context-menu properties-book busy-dialog progress-window progress-finished \
  progress-stopped progress-split options about; do
  rm -f "$OUT/$name"-*.png
done

# pyatspi belongs to the system's Python, which need not be the first python3 in PATH.
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3

for look in light dark 2x small small-dark small-2x small-2x-dark; do
  "$PYTHON" tests/e2e/screenshots.py --binary "$BUILD/bin/tonvera" --out "$OUT" "$look"
done
ls "$OUT"/*.png
