#!/usr/bin/env bash
# Opening files into a document against plain read() of the same file, warm cache: 256 MiB of
# random bytes, 256 MiB of text, and a 4 GiB sparse file with random bytes at a few offsets.
# "open" is what the program does (the store the file's size and content pick); the text
# store's figures are shown beside it for the 256 MiB files. Reports the time ratio against
# read() and the peak memory per file byte of each.
set -euo pipefail
build=${1:-build}
bin="$build/bench/open/bench_open"
[ -x "$bin" ] || bin="$build/bench_open"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
size=$((256 * 1024 * 1024))
head -c $size /dev/urandom > "$dir/random.bin"
(base64 -w 76 < /dev/urandom || true) | head -c $size > "$dir/text.txt"
large=$((4 * 1024 * 1024 * 1024))
truncate -s $large "$dir/sparse.bin"
for at in 0 1073741824 2147483640 3758096384 4294963200; do
  head -c 4096 /dev/urandom | dd of="$dir/sparse.bin" bs=4096 seek=$((at / 4096)) conv=notrunc status=none
done

report() {  # file mode
  local file=$1 mode=$2 n rt rm ot om store
  n=$(stat -c %s "$dir/$file")
  read rt rm _ < <("$bin" read "$dir/$file" 2>/dev/null)
  read ot om store < <("$bin" "$mode" "$dir/$file" 2>/dev/null)
  awk -v f="$file" -v m="$mode" -v s="$store" -v rt="$rt" -v rm="$rm" -v ot="$ot" -v om="$om" -v n="$n" 'BEGIN {
    printf "%-10s %-11s %-11s read %7.3fs %.2f B/B   open %7.3fs %.2f B/B   time ratio %.2f (aim <= 2)   memory %.2f B/B (aim <= 1.3)\n",
      f, m, s, rt, rm / n, ot, om / n, ot / rt, om / n }'
}

for file in random.bin text.txt; do
  cat "$dir/$file" > /dev/null  # warm the cache
  report "$file" open
  report "$file" open-text
  report "$file" open-styled
done
report sparse.bin open
