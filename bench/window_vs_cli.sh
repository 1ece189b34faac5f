#!/usr/bin/env bash
# A batch of ten one-minute files through the real progress window (offscreen, driven
# by bench/window_vs_cli/driver.cpp) against tonvera-cli on the same files, in one run.
# Each side runs ROUNDS times, alternating, into fresh folders; the ratio compares the
# summed wall-clock times of whole processes. Goal: the window costs at most 5 % more.
# Usage: bench/window_vs_cli.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-3}
cli="$build/bin/tonvera-cli"
driver="$build/bin/progress-window-driver"
for tool in "$cli" "$driver"; do
  [ -x "$tool" ] || { echo "no $tool: build tonvera-cli and progress-window-driver first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
for i in $(seq -w 1 10); do
  ffmpeg -nostdin -v error -f lavfi \
    -i "aevalsrc=0.4*sin((300+20*$i)*2*PI*t)+0.1*random(0)|0.4*sin((450+20*$i)*2*PI*t):s=44100:d=60" \
    -c:a aac -b:a 128k "$work/in/track$i.mp4"
done
files=("$work"/in/*.mp4)
# Both read the same default settings from a Config.ini of their own.
export XDG_CONFIG_HOME="$work/config" HOME="$work" QT_QPA_PLATFORM=offscreen

now() { date +%s.%N; }
# Runs the command, checks it converted all ten files, prints its wall-clock seconds.
timed() {
  local dest=$1; shift
  local start end
  start=$(now)
  "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
  end=$(now)
  local made
  made=$(find "$dest" -name '*.mp3' | wc -l)
  [ "$made" -eq 10 ] || { echo "$dest: $made MP3 files, not 10" >&2; exit 1; }
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

cli_total=0
window_total=0
for round in $(seq 1 "$rounds"); do
  c=$(timed "$work/cli$round" "$cli" -q -o "$work/cli$round" "${files[@]}")
  w=$(timed "$work/win$round" "$driver" -o "$work/win$round" "${files[@]}")
  printf '  round %d: tonvera-cli %6.2f s, window %6.2f s\n' "$round" "$c" "$w"
  cli_total=$(awk -v t="$cli_total" -v x="$c" 'BEGIN { print t + x }')
  window_total=$(awk -v t="$window_total" -v x="$w" 'BEGIN { print t + x }')
done

echo "batch: 10 files of 1 min stereo 44100 Hz AAC -> MP3, $rounds rounds each"
printf '  tonvera-cli     %7.2f s\n' "$cli_total"
printf '  progress window %7.2f s\n' "$window_total"
awk -v w="$window_total" -v c="$cli_total" \
  'BEGIN { printf "  window / cli:   %.3f  (goal <= 1.05)\n", (c > 0 ? w / c : 0) }'
