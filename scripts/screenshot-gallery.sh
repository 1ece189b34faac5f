#!/usr/bin/env bash
# Takes a PNG screenshot of ui-gallery (the report list in a resizable window) on a
# virtual X display: out/ui-gallery.png. Usage: scripts/screenshot-gallery.sh [build dir]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=out/ui-gallery.png

cmake --build "$BUILD" --target ui-gallery >/dev/null
mkdir -p out
rm -f "$OUT"

# The program grabs its own window once it is on screen and exits, so nothing here has
# to guess how long drawing takes.
xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD/bin/ui-gallery" --screenshot "$OUT"
[ -s "$OUT" ] || { echo "no screenshot was written" >&2; exit 1; }
echo "$OUT"
