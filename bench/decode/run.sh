#!/usr/bin/env bash
# Decode throughput over 64 MiB against md5sum, gzip -dc, base64 -d and memcpy; the ratio is the
# reference time over ours (above 1: ours is faster), for a reused and for a fresh result buffer.
set -euo pipefail
build=${1:-build}
"$build/decode_bench"
