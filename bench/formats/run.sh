#!/usr/bin/env bash
# Summary time of a 50 MiB PE image and a 50 MiB HTML page against reading each file once.
#   bench/formats/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
"$build/bench_formats" --benchmark_min_time=1
