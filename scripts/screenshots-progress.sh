#!/usr/bin/env bash
# Screenshots of the progress window running (one file at a time, and two at once),
# finished and stopped by a failure, in a light and a dark palette, at 1x and 2x scale, on
# the offscreen platform: out/screenshots/progress-<state>-<light|dark>-<1x|2x>.png.
# Usage: scripts/screenshots-progress.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target progress-window-driver >/dev/null
driver="$build/bin/progress-window-driver"
out=out/screenshots
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
for track in "short1 60 440" "short2 60 660" "long 1800 520" "long2 1800 330"; do
  set -- $track
  ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=$3:sample_rate=44100:duration=$2" -ac 2 \
    -c:a aac -b:a 128k "$work/in/$1.mp4"
done
# The profile (window placement) and Config.ini of a throw-away user.
export XDG_CONFIG_HOME="$work/config" HOME="$work" QT_QPA_PLATFORM=offscreen

for palette in light dark; do
  for scale in 1 2; do
    flags=()
    [ "$palette" = dark ] && flags+=(--dark)
    export QT_SCALE_FACTOR=$scale
    name() { echo "$out/progress-$1-$palette-${scale}x.png"; }
    "$driver" "${flags[@]}" -o "$work/out" --state running --screenshot "$(name running)" \
      "$work/in/long.mp4" "$work/in/short1.mp4"
    "$driver" "${flags[@]}" -j 2 -o "$work/out" --state running --screenshot "$(name running-two)" \
      "$work/in/long.mp4" "$work/in/long2.mp4" "$work/in/short1.mp4"
    "$driver" "${flags[@]}" -o "$work/out" --state finished --screenshot "$(name finished)" \
      "$work/in/short1.mp4" "$work/in/short2.mp4"
    "$driver" "${flags[@]}" -o "$work/out" --state stopped --missing --screenshot "$(name stopped)" \
      "$work/in/short1.mp4" "$work/in/short2.mp4"
  done
done
ls -1 "$out"/progress-*.png
