#!/usr/bin/env bash
# The cost of reading each source in a reader process of its own, as ratios of one run
# against the same commit's parent with the reading in the program's own process: the
# twenty one-minute files at -j 1 and -j 2, 2,000 tiny files, and the desktop loader on
# 10,000 files against one ffprobe per file. The two builds take turns for ROUNDS rounds
# (default 3); the ratios are those of the median times.
# Goals: at most 3 % slower on the twenty files, at most 10 % on the tiny files, the
# loader at least 100 times as fast as ffprobe.
# Usage: bench/reader_cost.sh BUILD_DIR [BASELINE_BUILD_DIR [ROUNDS]]
# Without a baseline, the merge base with main is built in a scratch folder first.
set -euo pipefail
build=${1:-build}
baseline=${2:-}
rounds=${3:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
. "$(dirname "$0")/common.sh"
bench_start "$build"
ours=$cli

if [ -z "$baseline" ]; then
  base=$(git -C "$root" merge-base HEAD main)
  git -C "$root" worktree add --detach "$work/base-src" "$base" >/dev/null
  trap 'git -C "$root" worktree remove --force "$work/base-src" >/dev/null 2>&1; rm -rf "$work"' EXIT
  cmake -S "$work/base-src" -B "$work/base-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$work/base-build" -j 2 --target tonvera-cli lame_enc bench_file_loader >/dev/null
  baseline=$work/base-build
fi
theirs=$baseline/bin/tonvera-cli
[ -x "$theirs" ] || { echo "no $theirs" >&2; exit 2; }

minute_tracks "$work/minutes" 20
mkdir -p "$work/tiny"
ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:duration=0.2:sample_rate=44100" -ac 2 \
  -c:a aac -b:a 64k "$work/tiny.mp4"
for i in $(seq -w 1 2000); do cp "$work/tiny.mp4" "$work/tiny/tiny$i.mp4"; done

export XDG_CONFIG_HOME="$work/config" HOME="$work"
# timed CLI JOBS INPUT: seconds of one run into an empty folder.
timed() {
  local cli=$1 jobs=$2 input=$3
  rm -rf "${work:?}/out"
  read -r secs _ < <(measure "$cli" -q -j "$jobs" -b 128 -o "$work/out" "$input")
  echo "$secs"
}

declare -A times
for round in $(seq 1 "$rounds"); do
  for side in ours theirs; do
    for job in "1 minutes" "2 minutes" "2 tiny"; do
      read -r jobs input <<<"$job"
      times[$side-$jobs-$input]+="$(timed "${!side}" "$jobs" "$work/$input") "
    done
  done
done

echo "reader process cost: medians of $rounds rounds, separate reader / in-process reader"
for job in "1 minutes" "2 minutes" "2 tiny"; do
  read -r jobs input <<<"$job"
  # shellcheck disable=SC2086
  a=$(median ${times[ours-$jobs-$input]})
  # shellcheck disable=SC2086
  b=$(median ${times[theirs-$jobs-$input]})
  goal="<= 1.03"
  [ "$input" = tiny ] && goal="<= 1.10"
  printf '  %-22s %7.2f s / %7.2f s = %s  (goal %s)\n' "-j $jobs, $input" "$a" "$b" "$(ratio "$a" "$b")" "$goal"
done

for side in "$build" "$baseline"; do
  if [ -x "$side/bin/bench_file_loader" ]; then
    echo "loader of $side:"
    QT_QPA_PLATFORM=offscreen "$side/bin/bench_file_loader" "$work/loader-$(basename "$side")" 10000 200 |
      sed -n 's/^/  /; /last row\|ratio/p'
  fi
done
