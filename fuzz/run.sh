#!/usr/bin/env bash
# Runs the MP4 reader's fuzzer: seeds a corpus from the regression files and from
# freshly made ffmpeg files, fuzzes for SECONDS and prints the executions count.
# Crashing inputs land in BUILD_DIR/fuzz-crashes/; turn each into a file under
# tests/data/mp4/ once the reader is mended.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: fuzz/run.sh BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
fuzzer=$build/bin/fuzz_mp4
corpus=$build/fuzz-corpus/mp4
crashes=$build/fuzz-crashes/mp4
log=$build/fuzz-mp4.log
mkdir -p "$corpus" "$crashes"

if [ -d "$root/tests/data/mp4" ]; then
  find "$root/tests/data/mp4" -maxdepth 1 -type f -exec cp {} "$corpus/" \;
fi

# Short files keep every input small; one of each layout the reader must handle.
seed() {
  local name=$1; shift
  [ -f "$corpus/seed-$name.mp4" ] && return
  ffmpeg -nostdin -hide_banner -loglevel error -y "$@" -f mp4 "$corpus/seed-$name.mp4"
}
tone() { echo "aevalsrc=0.5*sin(440*2*PI*t)$2:s=$1:d=0.2"; }
video="testsrc=size=32x24:rate=10:d=0.2"
seed stereo     -f lavfi -i "$(tone 44100 '|0.5*sin(550*2*PI*t)')" -c:a aac -b:a 64k
seed mono       -f lavfi -i "$(tone 22050 '')" -c:a aac -b:a 32k
seed six        -f lavfi -i "$(tone 48000 '|0.1*t|0.2|0.3|0.4|0.5')" -c:a aac -b:a 128k
seed moov-first -f lavfi -i "$(tone 44100 '')" -c:a aac -b:a 32k -movflags +faststart
seed with-video -f lavfi -i "$(tone 22050 '')" -f lavfi -i "$video" -c:a aac -b:a 32k -c:v mpeg4
seed video-only -f lavfi -i "$video" -c:v mpeg4

status=0
"$fuzzer" "$corpus" -dict="$root/fuzz/mp4.dict" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1 >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
echo "fuzz_mp4: ${executions:-0} executions in ${seconds} s (log: $log)"
if [ "$status" -ne 0 ]; then
  echo "fuzz_mp4 found a failing input:" >&2
  ls -1 "$crashes" >&2
  tail -40 "$log" >&2
fi
exit "$status"
