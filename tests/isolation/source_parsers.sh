#!/bin/sh
# A source's bytes are parsed in the reader process only: the programs named after the
# reader carry none of the parsers that read a source (FAAD2's decoder, our MP4 reader,
# TagLib's MP4 reading), and the reader, which the patterns are checked against, has them.
# Usage: source_parsers.sh READER PROGRAM...
set -eu
parsers='NeAACDec|mp4ff_|TagLib::MP4::(File|Tag)'

reader=$1
shift
if ! nm -C "$reader" | grep -Eq "$parsers"; then
  echo "the patterns find no parser in $reader: they no longer name what the reader uses" >&2
  exit 1
fi
status=0
for program in "$@"; do
  found=$(nm -C "$program" | grep -E "$parsers" | head -5)
  if [ -n "$found" ]; then
    echo "$program holds a source parser:" >&2
    echo "$found" >&2
    status=1
  fi
done
exit $status
