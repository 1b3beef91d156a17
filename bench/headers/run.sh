#!/usr/bin/env bash
# Header pipeline benchmark: structs-folder load time and pipeline throughput (MB/s); the
# compiler front end on windows.h, cold against its cache (when built with libclang).
set -euo pipefail
build=${1:-build}
cmake --build "$build" -j2 --target bench_headers >/dev/null
"$build/bench_headers" --benchmark_min_time=0.5
if cmake --build "$build" -j2 --target bench_compiler_headers >/dev/null 2>&1; then
  "$build/bench_compiler_headers" --benchmark_min_time=0.5
fi
