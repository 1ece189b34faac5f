#!/usr/bin/env bash
# Twenty one-minute files through the real progress window (offscreen, driven by
# bench/window_vs_cli/driver.cpp) at Files at Once Automatic, against tonvera-cli -j N on
# the same files (N = the window's Automatic: one per processor, at most 16), and against
# the window at one file at a time, in one run. Each side runs ROUNDS times, alternating,
# into fresh folders; the ratios compare the summed wall-clock times and the summed CPU
# times (user + system) of whole processes; on a busy machine the CPU time is the steadier
# figure. Goals: the window at Automatic costs at most 5 % more than tonvera-cli -j N; on
# two processors or more it is at least 1.3 times as fast as the window at one file at a
# time, and keeps at least 95 % of the processors busy.
# Usage: bench/window_vs_cli.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-3}
cli="$build/bin/tonvera-cli"
driver="$build/bin/progress-window-driver"
for tool in "$cli" "$driver"; do
  [ -x "$tool" ] || { echo "no $tool: build tonvera-cli and progress-window-driver first" >&2; exit 2; }
done
files_count=20
processors=$(nproc)
lanes=$(( processors < 16 ? processors : 16 ))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"
minute_tracks "$work/in" "$files_count"
files=("$work"/in/*.mp4)
# All read the same default settings from a Config.ini of their own.
export XDG_CONFIG_HOME="$work/config" HOME="$work" QT_QPA_PLATFORM=offscreen

# Runs the command, checks it converted every file, prints "wall cpu" in seconds.
timed() {
  local dest=$1; shift
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  local made
  made=$(find "$dest" -name '*.mp3' | wc -l)
  [ "$made" -eq "$files_count" ] || { echo "$dest: $made MP3 files, not $files_count" >&2; exit 1; }
  awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time"
}

sum() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
cli_wall=0 cli_cpu=0 auto_wall=0 auto_cpu=0 one_wall=0 one_cpu=0
for round in $(seq 1 "$rounds"); do
  read -r cw cc < <(timed "$work/cli$round" "$cli" -q -j "$lanes" -o "$work/cli$round" "${files[@]}")
  read -r aw ac < <(timed "$work/auto$round" "$driver" -j 0 -o "$work/auto$round" "${files[@]}")
  read -r ow oc < <(timed "$work/one$round" "$driver" -j 1 -o "$work/one$round" "${files[@]}")
  printf '  round %d: tonvera-cli -j %d %6.2f s (cpu %6.2f s), window Automatic %6.2f s (cpu %6.2f s), window -j 1 %6.2f s (cpu %6.2f s)\n' \
    "$round" "$lanes" "$cw" "$cc" "$aw" "$ac" "$ow" "$oc"
  cli_wall=$(sum "$cli_wall" "$cw") cli_cpu=$(sum "$cli_cpu" "$cc")
  auto_wall=$(sum "$auto_wall" "$aw") auto_cpu=$(sum "$auto_cpu" "$ac")
  one_wall=$(sum "$one_wall" "$ow") one_cpu=$(sum "$one_cpu" "$oc")
done

echo "batch: $files_count files of 1 min stereo 44100 Hz AAC -> MP3, $rounds rounds each, $processors processors"
printf '  tonvera-cli -j %-2d          %7.2f s  cpu %7.2f s\n' "$lanes" "$cli_wall" "$cli_cpu"
printf '  window, Automatic (%2d)     %7.2f s  cpu %7.2f s\n' "$lanes" "$auto_wall" "$auto_cpu"
printf '  window, one file at a time %7.2f s  cpu %7.2f s\n' "$one_wall" "$one_cpu"
awk -v aw="$auto_wall" -v cw="$cli_wall" -v ac="$auto_cpu" -v cc="$cli_cpu" -v ow="$one_wall" -v n="$processors" 'BEGIN {
  printf "  window Automatic / cli:    wall %.3f, cpu %.3f  (goal <= 1.05)\n", (cw > 0 ? aw / cw : 0), (cc > 0 ? ac / cc : 0)
  printf "  window one / Automatic:    %.2fx as fast  (goal >= 1.3 on two processors or more)\n", (aw > 0 ? ow / aw : 0)
  printf "  window Automatic CPU use:  %.0f %% of %d processors  (goal >= 95 %%)\n", (aw > 0 ? 100 * ac / (aw * n) : 0), n }'
