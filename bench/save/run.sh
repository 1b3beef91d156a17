#!/usr/bin/env bash
# Saving a 300 MiB document against `cp` of the same file followed by `sync`, warm cache, and
# inserting a byte at the start then undoing it. Both stores: the mapped one (which the
# program picks at this size) and the text store (which it picks up to 256 MiB). Each
# figure is the median of three runs, and each save is measured right after its own cp+sync
# so both meet the same state of memory (on these virtual machines the first use of a page
# costs more than the copy into it).
set -euo pipefail
build=${1:-build}
bin="$build/bench/save/bench_save"
[ -x "$bin" ] || bin="$build/bench_save"
dir=$(mktemp -d --tmpdir="${BENCH_DIR:-/tmp}")
trap 'rm -rf "$dir"' EXIT
size=$((300 * 1024 * 1024))
head -c $size /dev/urandom > "$dir/doc.bin"
cat "$dir/doc.bin" > /dev/null
sync

now() { date +%s.%N; }
median() { sort -g | sed -n 2p; }

peer() {  # seconds of cp + sync
  rm -f "$dir/cp.bin" "$dir/out.bin"; sync
  local t0 t1
  t0=$(now); cp "$dir/doc.bin" "$dir/cp.bin"; sync; t1=$(now)
  rm -f "$dir/cp.bin"; sync
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'
}

peak=$( { /usr/bin/time -f %M cp "$dir/doc.bin" "$dir/cp.bin" 2>&1 1>/dev/null; } ); rm -f "$dir/cp.bin"
echo "cp peak memory $((peak / 1024)) MiB"
for store in ${STORES:-mapped text}; do
  for mode in save edit-save; do
    rows=()
    for round in 1 2 3; do
      p=$(peer)
      read st sm < <("$bin" $mode $store "$dir/doc.bin" "$dir/out.bin" 2>/dev/null)
      cmp -s <(tail -c 4096 "$dir/doc.bin") <(tail -c 4096 "$dir/out.bin") || echo "  (saved bytes differ at the end!)"
      rows+=("$(awk -v t="$st" -v p="$p" -v m="$sm" 'BEGIN { printf "%.4f %.4f %.4f %d\n", t / p, t, p, m }')")
    done
    printf '%s\n' "${rows[@]}" | sort -g | sed -n 2p | awk -v s="$store" -v m="$mode" '{
      printf "%-6s %-10s %7.3fs  cp+sync %7.3fs  time ratio %.2f (aim <= 2)  peak +%6.1f MiB\n", s, m, $2, $3, $1, $4 / 1048576 }'
  done
  read it im < <("$bin" insert-undo $store "$dir/doc.bin" 2>/dev/null)
  awk -v s="$store" -v t="$it" -v mem="$im" 'BEGIN {
    printf "%-6s insert+undo %7.3fs  peak +%6.1f MiB\n", s, t, mem / 1048576 }'
done
