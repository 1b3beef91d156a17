#!/usr/bin/env bash
# Opening a 256 MiB file into a document against plain read() of the same file, warm cache.
# Reports the time ratio and the peak memory per file byte of each.
set -euo pipefail
build=${1:-build}
bin="$build/bench/open/bench_open"
[ -x "$bin" ] || bin="$build/bench_open"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
size=$((256 * 1024 * 1024))
head -c $size /dev/urandom > "$dir/random.bin"
(base64 -w 76 < /dev/urandom || true) | head -c $size > "$dir/text.txt"

for file in random.bin text.txt; do
  cat "$dir/$file" > /dev/null  # warm the cache
  read rt rm < <("$bin" read "$dir/$file")
  read ot om < <("$bin" open "$dir/$file")
  awk -v f="$file" -v rt="$rt" -v rm="$rm" -v ot="$ot" -v om="$om" -v n="$size" 'BEGIN {
    printf "%-10s read %.3fs %.2f B/B   open %.3fs %.2f B/B   time ratio %.2f (aim <= 5)   memory %.2f B/B (aim <= 3)\n",
      f, rt, rm / n, ot, om / n, ot / rt, om / n }'
done
