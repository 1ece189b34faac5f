#!/usr/bin/env bash
# Screenshots of the real tonvera main window, with a folder of generated MP4 files (and
# a damaged one) loaded, on a virtual X display: the window and its context menu in a
# light and a dark palette, and at 2x scale, written to out/screenshots/main-*.png; and
# the empty window with its hint and the menu of its empty area (main-empty-*.png).
# Usage: scripts/screenshots-main.sh [build dir]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=out/screenshots

cmake --build "$BUILD" --target tonvera lame_enc >/dev/null
mkdir -p "$OUT"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
MEDIA="$WORK/media"
EMPTY="$WORK/empty"
mkdir -p "$MEDIA" "$EMPTY"
i=0
for track in "44100 2 95" "48000 1 12" "22050 2 240" "32000 2 61" "44100 6 33"; do
  read -r rate channels seconds <<<"$track"
  i=$((i + 1))
  ffmpeg -loglevel error -f lavfi -i "sine=frequency=$((220 * i)):sample_rate=$rate:duration=$seconds" \
    -ac "$channels" -c:a aac -b:a 64k "$MEDIA/track $i.m4a"
done
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=7" -c:a aac "$MEDIA/live.at.home.mp4"
head -c 4096 /dev/urandom >"$MEDIA/damaged.mp4"

# Runs inside the virtual display: starts tonvera with the files, waits until they are
# loaded, then grabs the screen with the window and again with the context menu open.
cat >"$WORK/shoot-inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -euo pipefail
shopt -s nullglob
bin=$1 media=$2 window_png=$3 menu_png=$4
"$bin" "$media"/* &
pid=$!
# The caption is the plain program name again once the load has ended.
for _ in $(seq 200); do
  xdotool search --onlyvisible --name '^Tonvera$' >/dev/null 2>&1 && break
  sleep 0.1
done
win=$(xdotool search --onlyvisible --name '^Tonvera$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
# A moment for the last repaint after the sort.
sleep 1
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$window_png"
# Right click on the third row.
xdotool mousemove --sync $((X + 120)) $((Y + ${ROW_Y:-120}))
xdotool click 1
xdotool click 3
sleep 0.5
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$menu_png"
xdotool key Escape
kill -TERM "$pid"
wait "$pid"
INSIDE
chmod +x "$WORK/shoot-inside.sh"

shoot() { # name palette scale row-offset [media folder]
  local config="$WORK/config-$1" runtime="$WORK/runtime-$1"
  mkdir -p "$config" "$runtime"
  chmod 700 "$runtime"
  local theme=()
  if [ "$2" = dark ]; then
    theme=(QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark)
  fi
  env XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$runtime" QT_SCALE_FACTOR="$3" ROW_Y="$4" "${theme[@]}" \
    xvfb-run -a -s "-screen 0 $((1600 * $3))x$((1000 * $3))x24" \
    "$WORK/shoot-inside.sh" "$PWD/$BUILD/bin/tonvera" "${5:-$MEDIA}" "$OUT/main-$1.png" "$OUT/main-$1-menu.png"
  for f in "$OUT/main-$1.png" "$OUT/main-$1-menu.png"; do
    [ -s "$f" ] || { echo "no screenshot was written: $f" >&2; exit 1; }
    echo "$f"
  done
}

shoot light light 1 120
shoot dark dark 1 120
shoot light-2x light 2 240
shoot dark-2x dark 2 240
shoot empty-light light 1 300 "$EMPTY"
shoot empty-dark-2x dark 2 600 "$EMPTY"
