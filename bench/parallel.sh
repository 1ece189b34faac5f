#!/usr/bin/env bash
# Twenty one-minute files: tonvera-cli one file at a time (-j 1) against two files at
# once (-j 2), and against ffmpeg converting two files at a time (xargs -P 2) with the
# same filters and bitrate. The three take turns for ROUNDS rounds (default 5); the
# ratios are those of the median times, so one disturbed run cannot decide them. Also
# prints the peak memory of each (its largest process in any round). Goal on two processors: -j 2 at
# least 1.4 times as fast as -j 1, and at least 1.5 times as fast as ffmpeg two at a time.
# Usage: bench/parallel.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
. "$(dirname "$0")/common.sh"
bench_start "$build"
minute_tracks "$work/in" 20

ffmpeg_one() {
  ffmpeg -nostdin -v error -y -i "$1" -af lowpass=f=7000,highpass=f=100 \
    -c:a libmp3lame -b:a 128k -compression_level 9 "$work/ffmpeg/$(basename "${1%.mp4}").mp3"
}
export -f ffmpeg_one
export work

# run NAME COMMAND...: one timed run into the empty folder $work/NAME; sets $secs and $kib.
run() {
  local name=$1
  shift
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  local result made
  result=$(measure "$@")
  made=$(find "$work/$name" -name '*.mp3' | wc -l)
  [ "$made" -eq 20 ] || { echo "$name: $made MP3 files, not 20" >&2; exit 1; }
  read -r secs kib <<<"$result"
}

export XDG_CONFIG_HOME="$work/config" HOME="$work"
one=() two=() ff=() one_kb=0 two_kb=0 ff_kb=0
for round in $(seq 1 "$rounds"); do
  run one "$cli" -q -j 1 -b 128 -o "$work/one" "$work/in"
  one+=("$secs") one_kb=$((kib > one_kb ? kib : one_kb))
  run two "$cli" -q -j 2 -b 128 -o "$work/two" "$work/in"
  two+=("$secs") two_kb=$((kib > two_kb ? kib : two_kb))
  run ffmpeg bash -c 'printf "%s\0" "$work"/in/*.mp4 | xargs -0 -n 1 -P 2 bash -c '"'"'ffmpeg_one "$0"'"'"''
  ff+=("$secs") ff_kb=$((kib > ff_kb ? kib : ff_kb))
  printf '  round %d: -j 1 %6.2f s, -j 2 %6.2f s, ffmpeg -P 2 %6.2f s\n' "$round" "${one[-1]}" "${two[-1]}" "${ff[-1]}"
done
one_s=$(median "${one[@]}") two_s=$(median "${two[@]}") ff_s=$(median "${ff[@]}")

echo "parallel: 20 files of 1 min stereo 44100 Hz AAC -> MP3 128 kbit/s, $(nproc) processors, median of $rounds rounds"
printf '  tonvera-cli -j 1         %6.2f s  peak %7d KiB\n' "$one_s" "$one_kb"
printf '  tonvera-cli -j 2         %6.2f s  peak %7d KiB\n' "$two_s" "$two_kb"
printf '  ffmpeg, xargs -P 2       %6.2f s  peak %7d KiB (one process)\n' "$ff_s" "$ff_kb"
echo "  -j 2 vs -j 1:            $(ratio "$one_s" "$two_s")x  (goal >= 1.4)"
echo "  -j 2 vs ffmpeg -P 2:     $(ratio "$ff_s" "$two_s")x  (goal >= 1.5)"
