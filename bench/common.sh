# Sourced by the benchmarks.

# bench_start BUILD_DIR: $cli, the command-line converter of that build, and $work, a
# scratch folder removed on exit.
bench_start() {
  cli="$1/bin/tonvera-cli"
  [ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# minute_tracks DIR COUNT writes COUNT one-minute stereo 44100 Hz AAC files
# DIR/trackNN.mp4, each with tones of its own and a little noise.
minute_tracks() {
  local dir=$1 count=$2 i
  mkdir -p "$dir"
  for i in $(seq -w 1 "$count"); do
    ffmpeg -nostdin -v error -f lavfi \
      -i "aevalsrc=0.4*sin((300+20*$i)*2*PI*t)+0.1*random(0)|0.4*sin((450+20*$i)*2*PI*t):s=44100:d=60" \
      -c:a aac -b:a 128k "$dir/track$i.mp4"
  done
}

# measure COMMAND...: runs it under /usr/bin/time, its output discarded; prints
# "seconds peak_kib" (or what $measure_format asks /usr/bin/time for), or shows what it
# wrote to standard error and exits on a failure.
measure() {
  /usr/bin/time -f "${measure_format:-%e %M}" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  cat "$work/time"
}

# ratio A B: A / B with two decimals, 0 when B is 0.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# median NUMBER...: the middle value (the lower of the two middle ones for an even count).
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
