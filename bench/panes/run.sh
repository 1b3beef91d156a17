#!/usr/bin/env bash
# The navigation pane's tree for the 50 MiB PE image and HTML page of the formats benchmark:
# the worker's part and the user-interface thread's part, against the summary alone.
#   bench/panes/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
QT_QPA_PLATFORM=offscreen "$build/bench_navigation_pane" --benchmark_min_time=1
