#!/usr/bin/env bash
# Header pipeline benchmark: structs-folder load time and pipeline throughput (MB/s).
set -euo pipefail
build=${1:-build}
cmake --build "$build" -j2 --target bench_headers >/dev/null
"$build/bench_headers" --benchmark_min_time=0.5
