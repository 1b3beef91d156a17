#!/usr/bin/env bash
# Repaint and page-scroll times of the hex control on a 1 GiB document against a 1 KiB one.
# The ratio should stay under 1.2, and a repaint well under a 60 Hz frame (16 ms). CPU time is
# compared because wall time on a shared machine mostly measures the neighbours.
set -euo pipefail
build=${1:-build}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bench_hexview" --benchmark_format=json --benchmark_min_time=0.5 >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"]: b["cpu_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
for op in ("Repaint", "ScrollPage"):
    small, big = runs[f"{op}/1024"], runs[f"{op}/1073741823"]
    print(f"{op:10s} CPU 1 KiB {small:7.3f} ms   1 GiB {big:7.3f} ms   ratio {big / small:5.2f}   (limit 1.20; frame 16 ms)")
PY

# The whole-document picture on a 16 GiB sparse file: resident growth against a 64 MiB limit.
"$build/bench_entropy_strip" "${TMPDIR:-/tmp}"
