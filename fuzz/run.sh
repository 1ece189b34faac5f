#!/usr/bin/env bash
# Runs the libFuzzer targets one after another, each for SECONDS: fuzz_mp4 (the MP4
# reader), fuzz_probe (the whole media probe and its record), fuzz_ini (the INI reader
# and writer), fuzz_tags (the MP4 tags read, sent as a record, rendered as an ID3v2 tag)
# fuzz_records (the program's decoder of the reader's records) and fuzz_chapters (a book's
# chapter lists, read, placed and mended),
# or only the TARGETs named. The MP4 corpora are seeded from the regression files and
# from freshly made ffmpeg files. Prints each target's executions count. Crashing inputs
# land in BUILD_DIR/fuzz-crashes/TARGET/; turn each into a test once the code is mended.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_mp4 fuzz_probe fuzz_ini fuzz_tags fuzz_records fuzz_chapters)
root=$(cd "$(dirname "$0")/.." && pwd)

# Short files keep every input small; one of each layout the reader must handle.
seed_mp4() {
  local corpus=$1
  local dir
  for dir in "$root/tests/data/mp4" "$root/fuzz/seeds/mp4"; do
    if [ -d "$dir" ]; then find "$dir" -maxdepth 1 -type f -exec cp {} "$corpus/" \;; fi
  done
  seed() {
    local name=$1; shift
    [ -f "$corpus/seed-$name.mp4" ] && return
    ffmpeg -nostdin -hide_banner -loglevel error -y "$@" -f mp4 "$corpus/seed-$name.mp4"
  }
  tone() { echo "aevalsrc=0.5*sin(440*2*PI*t)$2:s=$1:d=0.2"; }
  local video="testsrc=size=32x24:rate=10:d=0.2"
  seed stereo     -f lavfi -i "$(tone 44100 '|0.5*sin(550*2*PI*t)')" -c:a aac -b:a 64k
  seed mono       -f lavfi -i "$(tone 22050 '')" -c:a aac -b:a 32k
  seed six        -f lavfi -i "$(tone 48000 '|0.1*t|0.2|0.3|0.4|0.5')" -c:a aac -b:a 128k
  seed moov-first -f lavfi -i "$(tone 44100 '')" -c:a aac -b:a 32k -movflags +faststart
  seed with-video -f lavfi -i "$(tone 22050 '')" -f lavfi -i "$video" -c:a aac -b:a 32k -c:v mpeg4
  seed video-only -f lavfi -i "$video" -c:v mpeg4
}

# Books with both chapter forms: a few chapters with titles in several scripts, one of
# them shorter than an access unit, and a list long enough to reach the chapter limit.
seed_books() {
  local corpus=$1
  book() {
    local name=$1 chapters=$2 step=$3
    [ -f "$corpus/book-$name.m4b" ] && return
    local meta="$corpus/book-$name.txt"
    {
      echo ';FFMETADATA1'
      awk -v n="$chapters" -v step="$step" 'BEGIN { for (i = 0; i < n; i++) {
        printf "[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=%s %d\n", i * step, (i + 1) * step,
          (i % 3 == 0 ? "Глава" : i % 3 == 1 ? "章" : "🎧"), i } }'
    } >"$meta"
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "sine=f=440:d=$((chapters * step / 1000 + 1))" \
      -i "$meta" -map 0:a -map_metadata 1 -map_chapters 1 -c:a aac -b:a 32k -f mp4 "$corpus/book-$name.m4b"
    rm -f "$meta"
  }
  book few 3 400
  book many 4100 2
}

# The fuzzer splits its input into section, key, value and file; whole settings files
# are a fair start.
seed_ini() {
  local corpus=$1
  printf '[OUTPUT]\nDesDir=/home/u/Music/\n[MP3]\nLameBits=11\nLameChannel=0\nFreq=0\n' >"$corpus/config"
  printf '; comment\r\n[mp3]\r\n LameBits = 010 \r\nFreq="3"\r\n[MP3]\nFreq=0x1F\n' >"$corpus/crlf"
}

# A conversion's records: hello, probe with one chapter, empty tags, one frame of samples, end.
seed_records() {
  local corpus=$1
  {
    printf '\0\0\0\1\0\0\0\5\0\0\0\1\1'
    printf '\0\0\0\2\0\0\0\045\0\0\0\254\104\0\0\0\2\0\0\0\0\0\1\130\210'
    printf '\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\3One'
    printf '\0\0\0\3\0\0\0\073'
    head -c 59 /dev/zero
    printf '\0\0\0\4\0\0\0\10\1\0\0\0\2\0\0\0'
    printf '\0\0\0\5\0\0\0\11\0\0\0\1\0\0\0\0\0'
  } >"$corpus/conversion"
}

status=0
for target in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$target
  crashes=$build/fuzz-crashes/$target
  log=$build/$target.log
  mkdir -p "$corpus" "$crashes"
  options=()
  case $target in
    fuzz_ini) seed_ini "$corpus" ;;
    fuzz_records) seed_records "$corpus" ;;
    fuzz_chapters) seed_books "$corpus"; options=(-dict="$root/fuzz/mp4.dict") ;;
    *) seed_mp4 "$corpus"; options=(-dict="$root/fuzz/mp4.dict") ;;
  esac
  result=0
  "$build/bin/$target" "$corpus" "${options[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1 >"$log" 2>&1 || result=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "$target: ${executions:-0} executions in ${seconds} s (log: $log)"
  if [ "$result" -ne 0 ]; then
    status=$result
    echo "$target found a failing input:" >&2
    ls -1 "$crashes" >&2
    tail -40 "$log" >&2
  fi
done
exit "$status"
