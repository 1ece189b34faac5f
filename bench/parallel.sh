#!/usr/bin/env bash
# Twenty one-minute files: tonvera-cli one file at a time (-j 1) against two files at
# once (-j 2), and against ffmpeg converting two files at a time (xargs -P 2) with the
# same filters and bitrate. Prints the ratios measured in one run and the peak memory of
# each (the largest process). Goal on two processors: -j 2 at least 1.4 times as fast as
# -j 1, and at least 1.5 times as fast as ffmpeg two at a time.
# Usage: bench/parallel.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
. "$(dirname "$0")/common.sh"
bench_start "$build"
mkdir -p "$work/ffmpeg"
minute_tracks "$work/in" 20

ffmpeg_one() {
  ffmpeg -nostdin -v error -y -i "$1" -af lowpass=f=7000,highpass=f=100 \
    -c:a libmp3lame -b:a 128k -compression_level 9 "$work/ffmpeg/$(basename "${1%.mp4}").mp3"
}
export -f ffmpeg_one
export work

export XDG_CONFIG_HOME="$work/config" HOME="$work"
read -r one one_kb < <(measure "$cli" -q -j 1 -b 128 -o "$work/one" "$work/in")
read -r two two_kb < <(measure "$cli" -q -j 2 -b 128 -o "$work/two" "$work/in")
read -r ff ff_kb < <(measure bash -c 'printf "%s\0" "$work"/in/*.mp4 | xargs -0 -n 1 -P 2 bash -c '"'"'ffmpeg_one "$0"'"'"'')
for folder in one two ffmpeg; do
  made=$(find "$work/$folder" -name '*.mp3' | wc -l)
  [ "$made" -eq 20 ] || { echo "$folder: $made MP3 files, not 20" >&2; exit 1; }
done

echo "parallel: 20 files of 1 min stereo 44100 Hz AAC -> MP3 128 kbit/s, $(nproc) processors"
printf '  tonvera-cli -j 1         %6.2f s  peak %7d KiB\n' "$one" "$one_kb"
printf '  tonvera-cli -j 2         %6.2f s  peak %7d KiB\n' "$two" "$two_kb"
printf '  ffmpeg, xargs -P 2       %6.2f s  peak %7d KiB (one process)\n' "$ff" "$ff_kb"
echo "  -j 2 vs -j 1:            $(ratio "$one" "$two")x  (goal >= 1.4)"
echo "  -j 2 vs ffmpeg -P 2:     $(ratio "$ff" "$two")x  (goal >= 1.5)"
