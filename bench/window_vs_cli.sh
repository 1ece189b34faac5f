#!/usr/bin/env bash
# A batch of ten one-minute files through the real progress window (offscreen, driven
# by bench/window_vs_cli/driver.cpp) against tonvera-cli on the same files, in one run.
# Each side runs ROUNDS times, alternating, into fresh folders; the ratios compare the
# summed wall-clock times and the summed CPU times (user + system) of whole processes;
# on a busy machine the CPU time is the steadier figure. Goal: the window costs at most
# 5 % more.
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
. "$(dirname "$0")/common.sh"
minute_tracks "$work/in" 10
files=("$work"/in/*.mp4)
# Both read the same default settings from a Config.ini of their own.
export XDG_CONFIG_HOME="$work/config" HOME="$work" QT_QPA_PLATFORM=offscreen

# Runs the command, checks it converted all ten files, prints "wall cpu" in seconds.
timed() {
  local dest=$1; shift
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  local made
  made=$(find "$dest" -name '*.mp3' | wc -l)
  [ "$made" -eq 10 ] || { echo "$dest: $made MP3 files, not 10" >&2; exit 1; }
  awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time"
}

sum() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
cli_wall=0 cli_cpu=0 win_wall=0 win_cpu=0
for round in $(seq 1 "$rounds"); do
  read -r cw cc < <(timed "$work/cli$round" "$cli" -q -j 1 -o "$work/cli$round" "${files[@]}")
  read -r ww wc < <(timed "$work/win$round" "$driver" -o "$work/win$round" "${files[@]}")
  printf '  round %d: tonvera-cli %6.2f s (cpu %5.2f s), window %6.2f s (cpu %5.2f s)\n' \
    "$round" "$cw" "$cc" "$ww" "$wc"
  cli_wall=$(sum "$cli_wall" "$cw") cli_cpu=$(sum "$cli_cpu" "$cc")
  win_wall=$(sum "$win_wall" "$ww") win_cpu=$(sum "$win_cpu" "$wc")
done

echo "batch: 10 files of 1 min stereo 44100 Hz AAC -> MP3, $rounds rounds each"
printf '  tonvera-cli     %7.2f s  cpu %7.2f s\n' "$cli_wall" "$cli_cpu"
printf '  progress window %7.2f s  cpu %7.2f s\n' "$win_wall" "$win_cpu"
awk -v ww="$win_wall" -v cw="$cli_wall" -v wc="$win_cpu" -v cc="$cli_cpu" 'BEGIN {
  printf "  window / cli:   wall %.3f, cpu %.3f  (goal <= 1.05)\n", (cw > 0 ? ww / cw : 0), (cc > 0 ? wc / cc : 0) }'
