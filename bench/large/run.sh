#!/usr/bin/env bash
# Large documents shown in place, each against a named peer in the same run:
#  - Replace All over 1 GiB of text (16384 matches): time and peak resident memory above the
#    open document, against `sed` making the same replacements (output to /dev/null);
#  - a Python script's getDocument() of 1 GiB (orbvane-cli script): time and peak resident
#    memory, against python3 reading the same file into one bytes object;
#  - the recovery journal of a 4 GiB sparse file after 1000 one-byte changes and a 1 MiB
#    insertion: time of the write against `cp --sparse=always` of the file (what a whole copy
#    costs at least), bytes on disk against the file, memory above the open document.
set -euo pipefail
build=${1:-build}
bin="$build/bench/large/bench_large_documents"
[ -x "$bin" ] || bin="$build/bench_large_documents"
cli="$build/orbvane-cli"
[ -x "$cli" ] || cli="$build/cli/orbvane-cli"
dir=$(mktemp -d --tmpdir="${BENCH_DIR:-/tmp}")
trap 'rm -rf "$dir"' EXIT
mib=$((1024 * 1024))
now() { date +%s.%N; }

python3 - "$dir/text.txt" <<'PY'
import sys
line = b"the quick brown fox jumps over the lazy dog 0123456789\n"
block = bytearray((line * (65536 // len(line) + 1))[:65536 - 7] + b"needle\n")
block *= 16                     # 1 MiB, 16 matches
with open(sys.argv[1], "wb") as f:
    for _ in range(1024):
        f.write(block)
PY
cat "$dir/text.txt" > /dev/null
read seconds opened peak replaced anon < <("$bin" replace "$dir/text.txt" needle 'NEEDLE!')
/usr/bin/time -f "%e %M" -o "$dir/sed.txt" sed 's/needle/NEEDLE!/g' "$dir/text.txt" > /dev/null
read sed_s sed_k < "$dir/sed.txt"
awk -v t="$seconds" -v o="$opened" -v p="$peak" -v n="$replaced" -v a="$anon" -v st="$sed_s" -v sk="$sed_k" 'BEGIN {
  printf "replace all 1 GiB    %6.2fs against sed %6.2fs: ratio %.2f   peak above the open document %5.0f MiB (anonymous at the end %4.0f MiB; the rest is the file'"'"'s pages), sed peak %3.0f MiB   (%d replaced)\n",
    t, st, t / st, (p - o) / 1048576, a / 1048576, sk / 1024, n }'

head -c $((1024 * mib)) /dev/urandom > "$dir/random.bin"
echo 'print(len(getDocument()))' > "$dir/whole.py"
t0=$(now); /usr/bin/time -f %M -o "$dir/cli.mem" "$cli" script "$dir/whole.py" "$dir/random.bin" > "$dir/cli.out"; t1=$(now)
t2=$(now); /usr/bin/time -f %M -o "$dir/py.mem" python3 -c 'import sys; print(len(open(sys.argv[1], "rb").read()))' "$dir/random.bin" > "$dir/py.out"; t3=$(now)
cmp -s "$dir/cli.out" "$dir/py.out" || { echo "getDocument gave $(cat "$dir/cli.out") bytes, python3 $(cat "$dir/py.out")"; exit 1; }
awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v m="$(cat "$dir/cli.mem")" -v q="$(cat "$dir/py.mem")" 'BEGIN {
  printf "getDocument 1 GiB    %6.2fs against python3 read() %6.2fs: ratio %.2f   peak %5.0f MiB against %5.0f MiB: ratio %.2f\n",
    b - a, d - c, (b - a) / (d - c), m / 1024, q / 1024, m / q }'
rm -f "$dir/random.bin"

truncate -s $((4096 * mib)) "$dir/sparse.bin"
for at in 0 1073741824 3758096384; do
  head -c 4096 /dev/urandom | dd of="$dir/sparse.bin" bs=4096 seek=$((at / 4096)) conv=notrunc status=none
done
read seconds opened peak disk < <("$bin" journal "$dir/sparse.bin" 1000)
t0=$(now); cp --sparse=always "$dir/sparse.bin" "$dir/cp.bin"; t1=$(now)
awk -v t="$seconds" -v o="$opened" -v p="$peak" -v d="$disk" -v a="$t0" -v b="$t1" -v n=$((4096 * mib)) 'BEGIN {
  printf "recovery journal 4 GiB  %6.3fs against cp --sparse=always %6.3fs: ratio %.2f   on disk %d KiB, ratio to the file %.5f   peak added by the write %5.1f MiB\n",
    t, b - a, t / (b - a), d / 1024, d / n, (p - o) / 1048576 }'
