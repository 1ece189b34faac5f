#!/usr/bin/env bash
# A batch of ten one-minute files: tonvera-cli converting all of them in one run against
# ffmpeg converting the same files one after another with the same filters and bitrate.
# Prints the speed ratio measured in one run and the peak memory of each.
# Usage: bench/batch.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
cli="$build/bin/tonvera-cli"
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ffmpeg"
. "$(dirname "$0")/minute_tracks.sh"
minute_tracks "$work/in" 10

# Runs a command under /usr/bin/time -v; prints "seconds peak_kib".
measure() {
  /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
              /Maximum resident set size/ { kb = $2 }
              END { printf "%.2f %d\n", s, kb }' "$work/time"
}

ffmpeg_each() {
  for f in "$work"/in/*.mp4; do
    ffmpeg -nostdin -v error -y -i "$f" -af lowpass=f=7000,highpass=f=100 \
      -c:a libmp3lame -b:a 128k -compression_level 9 "$work/ffmpeg/$(basename "${f%.mp4}").mp3"
  done
}
export -f ffmpeg_each
export work

export XDG_CONFIG_HOME="$work/config" HOME="$work"
read -r ours ours_kb < <(measure "$cli" -q -j 1 -b 128 -o "$work/ours" "$work/in")
read -r ff ff_kb < <(measure bash -c ffmpeg_each)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "batch: 10 files of 1 min stereo 44100 Hz AAC -> MP3 128 kbit/s"
printf '  tonvera-cli, one batch   %6.2f s  peak %7d KiB\n' "$ours" "$ours_kb"
printf '  ffmpeg, file by file     %6.2f s  peak %7d KiB\n' "$ff" "$ff_kb"
echo "  speed vs ffmpeg:   $(ratio "$ff" "$ours")x  (goal >= 1.5)"
echo "  memory vs ffmpeg:  $(ratio "$ours_kb" "$ff_kb")x  (goal <= 1.0)"
