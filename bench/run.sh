#!/usr/bin/env bash
# Every benchmark, one after another. Usage: bench/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
"$here/convert.sh" "$build"
[ -x "$here/batch.sh" ] && "$here/batch.sh" "$build"
"$here/parallel.sh" "$build"
"$here/chapters.sh" "$build"
[ -x "$build/bin/bench_report_list" ] && QT_QPA_PLATFORM=offscreen "$build/bin/bench_report_list"
[ -x "$build/bin/bench_file_loader" ] && QT_QPA_PLATFORM=offscreen "$build/bin/bench_file_loader"
[ -x "$build/bin/progress-window-driver" ] && "$here/window_vs_cli.sh" "$build"
exit 0
