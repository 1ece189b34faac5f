#!/usr/bin/env bash
# The cost of reading each source in a reader process of its own, as ratios of one run:
# this build (readers forked by the spawner) against a build that reads in the program's
# own process, and against one that executes the reader for every file: the twenty
# one-minute files and 2,000 tiny files, both at -j 2. The builds take turns
# for ROUNDS rounds (default 3); the ratios are those of the median wall-clock times, and
# the CPU seconds (user + system, program and readers) show where a difference goes.
# Goals against the in-process build: at most 3 % slower on the twenty files, at most
# 20 % on the tiny files. Then the desktop loader on 10,000 files against one ffprobe per
# file (at least 100 times as fast).
# Usage: bench/reader_cost.sh BUILD_DIR NAME=BUILD_DIR... (ROUNDS=n in the environment)
# The ratios are against the first NAME given: in-process=DIR for a build that reads in
# the program's own process, exec=DIR for one that executes the reader for every file.
# A build of the last in-process commit:
#   git archive "$(git log --format=%H --diff-filter=A -1 -- reader/main.cpp)^" | tar -x -C SRC
#   cmake -S SRC -B SRC/build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONVERA_WITH_UI=OFF
#   cmake --build SRC/build --target tonvera-cli lame_enc
set -euo pipefail
build=${1:?the build to measure}
shift
[ $# -gt 0 ] || { echo "no build to compare with" >&2; exit 2; }
rounds=${ROUNDS:-3}
. "$(dirname "$0")/common.sh"
bench_start "$build"
declare -A program
sides=(forked)
program[forked]=$cli
for named in "$@"; do
  name=${named%%=*}
  program[$name]=${named#*=}/bin/tonvera-cli
  [ -x "${program[$name]}" ] || { echo "no ${program[$name]}" >&2; exit 2; }
  sides+=("$name")
done
baseline=${sides[1]}

minute_tracks "$work/minutes" 20
mkdir -p "$work/tiny"
ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:duration=0.2:sample_rate=44100" -ac 2 \
  -c:a aac -b:a 64k "$work/tiny.mp4"
for i in $(seq -w 1 2000); do cp "$work/tiny.mp4" "$work/tiny/tiny$i.mp4"; done

export XDG_CONFIG_HOME="$work/config" HOME="$work"
measure_format="%e %U %S"
# timed CLI JOBS INPUT: "wall cpu" seconds of one run into an empty folder.
timed() {
  local cli=$1 jobs=$2 input=$3 wall user system
  rm -rf "${work:?}/out"
  read -r wall user system < <(measure "$cli" -q -j "$jobs" -b 128 -o "$work/out" "$input")
  echo "$wall $(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')"
}

# JOBSETS="2 tiny" measures only the tiny files (sets apart by commas).
IFS=, read -r -a jobsets <<<"${JOBSETS:-2 minutes,2 tiny}"
declare -A wall cpu
for round in $(seq 1 "$rounds"); do
  for side in "${sides[@]}"; do
    for job in "${jobsets[@]}"; do
      read -r jobs input <<<"$job"
      read -r w c < <(timed "${program[$side]}" "$jobs" "$work/$input")
      echo "round $round $side -j $jobs $input: $w s ($c s CPU)" >&2
      wall[$side-$jobs-$input]+="$w "
      cpu[$side-$jobs-$input]+="$c "
    done
  done
done

echo "reader cost: medians of $rounds rounds, wall seconds (CPU seconds), ratio to $baseline"
for job in "${jobsets[@]}"; do
  read -r jobs input <<<"$job"
  goal="<= 1.03"
  [ "$input" = tiny ] && goal="<= 1.20"
  # shellcheck disable=SC2086
  b=$(median ${wall[$baseline-$jobs-$input]})
  line=$(printf '  %-12s' "-j $jobs $input")
  for side in "${sides[@]}"; do
    # shellcheck disable=SC2086
    a=$(median ${wall[$side-$jobs-$input]})
    # shellcheck disable=SC2086
    line+=$(printf '  %s %6.2f (%6.2f) %s' "$side" "$a" "$(median ${cpu[$side-$jobs-$input]})" "$(ratio "$a" "$b")")
  done
  echo "$line   (goal against in-process $goal)"
done

loader=$(dirname "$cli")/bench_file_loader
if [ -x "$loader" ]; then
  echo "loader:"
  QT_QPA_PLATFORM=offscreen "$loader" "$work/loader" 10000 200 | sed -n 's/^/  /; /last row\|ratio/p'
fi
