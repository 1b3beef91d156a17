#!/usr/bin/env bash
# Decode throughput over 64 MiB against md5sum, gzip -dc, base64 -d and memcpy.
set -euo pipefail
build=${1:-build}
"$build/decode_bench"
