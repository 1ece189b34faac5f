#!/usr/bin/env bash
# make run: with a display and the desktop program built, opens it; otherwise converts
# the bundled sample with tonvera-cli into out/ and says where the MP3 went.
# Usage: scripts/run.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/bin/tonvera" ]; then
  exec "$build/bin/tonvera"
fi

cli="$build/bin/tonvera-cli"
[ -x "$cli" ] || { echo "run.sh: $cli is missing: build first (make build)" >&2; exit 2; }
mkdir -p "$root/out"
# An MP3 already there is kept: the new one gets a free name, which tonvera-cli prints.
mp3=$("$cli" -o "$root/out" "$root/resources/sample.mp4")
echo
echo "The sample is converted: $mp3"
