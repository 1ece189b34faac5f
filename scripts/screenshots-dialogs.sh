#!/usr/bin/env bash
# Screenshots of the Options, About and Properties dialogs in a light and a dark palette, at normal
# size and at 2x scale, on a virtual X display: out/screenshots/{options,about,properties}-{light,dark}[-2x].png
# Usage: scripts/screenshots-dialogs.sh [build dir]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=out/screenshots

cmake --build "$BUILD" --target options-dialog-shots >/dev/null
mkdir -p "$OUT"

# The settings the Options dialog shows come from a throw-away folder, never the user's.
CONFIG=$(mktemp -d)
trap 'rm -rf "$CONFIG"' EXIT

shoot() { # dialog palette scale file
  rm -f "$4"
  XDG_CONFIG_HOME="$CONFIG" QT_SCALE_FACTOR="$3" \
    xvfb-run -a -s "-screen 0 1600x1200x24" "$BUILD/bin/options-dialog-shots" "$1" "$2" "$4"
  [ -s "$4" ] || { echo "no screenshot was written: $4" >&2; exit 1; }
  echo "$4"
}

for dialog in options about properties; do
  for palette in light dark; do
    shoot "$dialog" "$palette" 1 "$OUT/$dialog-$palette.png"
    shoot "$dialog" "$palette" 2 "$OUT/$dialog-$palette-2x.png"
  done
done
