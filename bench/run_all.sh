#!/usr/bin/env bash
# Runs every benchmark script (bench/<name>/run.sh BUILD_DIR) and prints its ratios.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
for script in "$here"/*/run.sh; do
  [ -f "$script" ] || continue
  echo "== $(basename "$(dirname "$script")")"
  bash "$script" "$build"
done
