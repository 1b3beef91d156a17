#!/usr/bin/env bash
# Document find on 1 GiB against memmem; find in folders against grep -rlF (and rg); the
# time from pressing Find in the dialog to the results shown, against grep -rlF.
# The folder tree is generated once under ${FIND_BENCH_DIR:-/tmp/orbvane-find-bench}.
set -euo pipefail
build=${1:-build}
"$build/find_buffer_bench"
"$build/find_folder_bench" "${FIND_BENCH_DIR:-/tmp/orbvane-find-bench}"
"$build/find_dialog_bench" "${FIND_BENCH_DIR:-/tmp/orbvane-find-bench}"
