# Sourced by the benchmarks. minute_tracks DIR COUNT writes COUNT one-minute stereo
# 44100 Hz AAC files DIR/trackNN.mp4, each with tones of its own and a little noise.
minute_tracks() {
  local dir=$1 count=$2 i
  mkdir -p "$dir"
  for i in $(seq -w 1 "$count"); do
    ffmpeg -nostdin -v error -f lavfi \
      -i "aevalsrc=0.4*sin((300+20*$i)*2*PI*t)+0.1*random(0)|0.4*sin((450+20*$i)*2*PI*t):s=44100:d=60" \
      -c:a aac -b:a 128k "$dir/track$i.mp4"
  done
}
