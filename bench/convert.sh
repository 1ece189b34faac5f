#!/usr/bin/env bash
# One long file through the whole pipeline, against ffmpeg doing the same job and against
# the LAME encoder alone on the decoded audio. Prints ratios measured in one run, and the
# peak memory of each. Usage: bench/convert.sh BUILD_DIR [MINUTES]
set -euo pipefail
build=${1:-build}
minutes=${2:-10}
. "$(dirname "$0")/common.sh"
bench_start "$build"
secs=$((minutes * 60))

ffmpeg -nostdin -v error -f lavfi -i "aevalsrc=0.4*sin(440*2*PI*t)+0.2*sin(3000*2*PI*t)|0.4*sin(550*2*PI*t)+0.1*random(0):s=44100:d=$secs" \
  -c:a aac -b:a 128k "$work/in.mp4"
ffmpeg -nostdin -v error -i "$work/in.mp4" "$work/in.wav"

export XDG_CONFIG_HOME="$work/config" HOME="$work"
read -r ours ours_kb < <(measure "$cli" -q -b 128 -o "$work/ours" "$work/in.mp4")
read -r ff ff_kb < <(measure ffmpeg -nostdin -v error -y -i "$work/in.mp4" -af lowpass=f=7000,highpass=f=100 \
  -c:a libmp3lame -b:a 128k -compression_level 9 "$work/ffmpeg.mp3")
read -r lame lame_kb < <(measure lame --quiet -b 128 --cbr -q 9 "$work/in.wav" "$work/lame.mp3")

echo "convert: ${minutes} min stereo 44100 Hz AAC -> MP3 128 kbit/s"
printf '  tonvera-cli      %6.2f s  peak %7d KiB\n' "$ours" "$ours_kb"
printf '  ffmpeg           %6.2f s  peak %7d KiB\n' "$ff" "$ff_kb"
printf '  lame on WAV      %6.2f s  peak %7d KiB\n' "$lame" "$lame_kb"
echo "  speed vs ffmpeg:        $(ratio "$ff" "$ours")x  (goal >= 1.5)"
echo "  time vs encoder alone:  $(ratio "$ours" "$lame")x  (goal <= 1.15)"
