#!/usr/bin/env bash
# A batch of ten one-minute files: tonvera-cli converting all of them in one run against
# ffmpeg converting the same files one after another with the same filters and bitrate.
# Prints the speed ratio measured in one run and the peak memory of each.
# Usage: bench/batch.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
. "$(dirname "$0")/common.sh"
bench_start "$build"
mkdir -p "$work/ffmpeg"
minute_tracks "$work/in" 10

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

echo "batch: 10 files of 1 min stereo 44100 Hz AAC -> MP3 128 kbit/s"
printf '  tonvera-cli, one batch   %6.2f s  peak %7d KiB\n' "$ours" "$ours_kb"
printf '  ffmpeg, file by file     %6.2f s  peak %7d KiB\n' "$ff" "$ff_kb"
echo "  speed vs ffmpeg:   $(ratio "$ff" "$ours")x  (goal >= 1.5)"
echo "  memory vs ffmpeg:  $(ratio "$ours_kb" "$ff_kb")x  (goal <= 1.0)"
