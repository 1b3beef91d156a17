#!/usr/bin/env bash
# Saving a 300 MiB document against `cp` of the same file followed by `sync`, warm cache, and
# inserting a byte at the start then undoing it. Both stores: the mapped one (which the
# program picks at this size) and the text store (which it picks up to 256 MiB).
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

peer() {  # seconds and peak bytes of cp + sync
  rm -f "$dir/cp.bin"; sync
  local t0 t1 kb
  t0=$(date +%s.%N)
  kb=$( { /usr/bin/time -f %M cp "$dir/doc.bin" "$dir/cp.bin" 2>&1 1>/dev/null; } )
  sync
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" -v kb="$kb" 'BEGIN { printf "%.4f %d\n", b - a, kb * 1024 }'
}

read pt pm < <(peer)
printf "cp+sync                 %7.3fs  peak %6.1f MiB\n" "$pt" "$(awk -v m="$pm" 'BEGIN{print m/1048576}')"
for store in mapped text; do
  for mode in save edit-save; do
    rm -f "$dir/out.bin"; sync
    read st sm < <("$bin" $mode $store "$dir/doc.bin" "$dir/out.bin" 2>/dev/null)
    cmp -s <(tail -c 1000 "$dir/doc.bin") <(tail -c 1000 "$dir/out.bin") || echo "  (saved bytes differ at the end!)"
    awk -v s="$store" -v m="$mode" -v t="$st" -v p="$pt" -v mem="$sm" 'BEGIN {
      printf "%-6s %-10s        %7.3fs  peak +%6.1f MiB   time ratio to cp+sync %.2f (aim <= 2)\n", s, m, t, mem / 1048576, t / p }'
  done
  read it im < <("$bin" insert-undo $store "$dir/doc.bin" 2>/dev/null)
  awk -v s="$store" -v t="$it" -v mem="$im" 'BEGIN {
    printf "%-6s insert+undo        %7.3fs  peak +%6.1f MiB\n", s, t, mem / 1048576 }'
done
