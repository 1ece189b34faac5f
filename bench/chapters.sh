#!/usr/bin/env bash
# A one-hour audiobook of twelve chapters (mono 44100 Hz AAC, 64 kbit/s), converted by
# tonvera-cli four ways that take turns for ROUNDS rounds (default 3): the same book
# without chapters as one MP3, the book as one MP3 with chapters, and one MP3 per chapter
# at -j 1 and at -j 2. The ratios are those of the median times, so one disturbed run
# cannot decide them; the peak memory is the largest process's in any round. The processor
# time (user and system) of each way is printed too: it shows what splitting costs in
# work, whatever else keeps the processors busy meanwhile. Goals on two processors: one
# file per chapter at -j 2 at least 1.3 times as fast as the book as one file; the book
# with chapters within 2 % of the book without.
# Usage: bench/chapters.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-3}
. "$(dirname "$0")/common.sh"
bench_start "$build"

chapters=12
minutes=60
mkdir -p "$work/in"
{
  echo ";FFMETADATA1"
  echo "title=Benchmark Book"
  for i in $(seq 0 $((chapters - 1))); do
    printf '[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=Chapter %d of the book\n' \
      $((i * minutes * 60000 / chapters)) $(((i + 1) * minutes * 60000 / chapters)) $((i + 1))
  done
} >"$work/in/meta.txt"
# Speech-like: a tone whose pitch wanders, switched on and off, with a little noise.
ffmpeg -nostdin -v error -f lavfi \
  -i "aevalsrc=(0.3*sin((180+60*sin(0.7*t))*2*PI*t)+0.05*random(0))*gt(sin(3*t)\,-0.3):s=44100:d=$((minutes * 60))" \
  -i "$work/in/meta.txt" -map 0:a -map_metadata 1 -map_chapters 1 -c:a aac -b:a 64k "$work/in/book.m4b"
ffmpeg -nostdin -v error -i "$work/in/book.m4b" -map 0:a -map_chapters -1 -c copy "$work/in/plain.m4b"
[ "$(ffprobe -v error -show_chapters -of csv=p=0 "$work/in/book.m4b" | wc -l)" -eq "$chapters" ] ||
  { echo "the book has no $chapters chapters" >&2; exit 1; }

# run NAME EXPECTED COMMAND...: one timed run into the empty folder $work/NAME that must
# leave EXPECTED MP3 files; sets $secs, $kib and $cpu (user and system seconds).
measure_format="%e %M %U %S"
run() {
  local name=$1 expected=$2
  shift 2
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  local result made
  result=$(measure "$@")
  made=$(find "$work/$name" -name '*.mp3' | wc -l)
  [ "$made" -eq "$expected" ] || { echo "$name: $made MP3 files, not $expected" >&2; exit 1; }
  local user sys
  read -r secs kib user sys <<<"$result"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
}

export XDG_CONFIG_HOME="$work/config" HOME="$work"
common=(-q -b 64)
plain=() whole=() split1=() split2=() plain_kb=0 whole_kb=0 split1_kb=0 split2_kb=0
plain_cpu=() whole_cpu=() split1_cpu=() split2_cpu=()
for round in $(seq 1 "$rounds"); do
  run plain 1 "$cli" "${common[@]}" -j 1 -o "$work/plain" "$work/in/plain.m4b"
  plain+=("$secs") plain_cpu+=("$cpu") plain_kb=$((kib > plain_kb ? kib : plain_kb))
  run whole 1 "$cli" "${common[@]}" -j 1 -o "$work/whole" "$work/in/book.m4b"
  whole+=("$secs") whole_cpu+=("$cpu") whole_kb=$((kib > whole_kb ? kib : whole_kb))
  run split1 "$chapters" "$cli" "${common[@]}" --split-chapters -j 1 -o "$work/split1" "$work/in/book.m4b"
  split1+=("$secs") split1_cpu+=("$cpu") split1_kb=$((kib > split1_kb ? kib : split1_kb))
  run split2 "$chapters" "$cli" "${common[@]}" --split-chapters -j 2 -o "$work/split2" "$work/in/book.m4b"
  split2+=("$secs") split2_cpu+=("$cpu") split2_kb=$((kib > split2_kb ? kib : split2_kb))
  printf '  round %d: no chapters %6.2f s, with chapters %6.2f s, split -j 1 %6.2f s, split -j 2 %6.2f s\n' \
    "$round" "${plain[-1]}" "${whole[-1]}" "${split1[-1]}" "${split2[-1]}"
done
[ "$(ffprobe -v error -show_chapters -of csv=p=0 "$work/whole/book.mp3" | wc -l)" -eq "$chapters" ] ||
  { echo "the MP3 carries no $chapters chapters" >&2; exit 1; }
plain_s=$(median "${plain[@]}") whole_s=$(median "${whole[@]}")
split1_s=$(median "${split1[@]}") split2_s=$(median "${split2[@]}")
plain_c=$(median "${plain_cpu[@]}") whole_c=$(median "${whole_cpu[@]}")
split1_c=$(median "${split1_cpu[@]}") split2_c=$(median "${split2_cpu[@]}")

echo "chapters: a ${minutes} min book of $chapters chapters, mono 44100 Hz AAC -> MP3 64 kbit/s, $(nproc) processors, median of $rounds rounds"
printf '  one file, no chapters      %7.2f s  cpu %7.2f s  peak %7d KiB\n' "$plain_s" "$plain_c" "$plain_kb"
printf '  one file with chapters     %7.2f s  cpu %7.2f s  peak %7d KiB\n' "$whole_s" "$whole_c" "$whole_kb"
printf '  one file per chapter -j 1  %7.2f s  cpu %7.2f s  peak %7d KiB\n' "$split1_s" "$split1_c" "$split1_kb"
printf '  one file per chapter -j 2  %7.2f s  cpu %7.2f s  peak %7d KiB\n' "$split2_s" "$split2_c" "$split2_kb"
echo "  with chapters vs without:  $(ratio "$whole_s" "$plain_s")x the time  (goal <= 1.02)"
echo "  split -j 1 vs one file:    $(ratio "$whole_s" "$split1_s")x"
echo "  split -j 2 vs one file:    $(ratio "$whole_s" "$split2_s")x  (goal >= 1.3)"
echo "  processor time, split -j 2 vs one file: $(ratio "$split2_c" "$whole_c")x"
