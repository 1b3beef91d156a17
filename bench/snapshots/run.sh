#!/usr/bin/env bash
# Memory of the readers beside the user, and orbvane-cli's save, each against a named limit
# in the same run:
#  - peak resident memory with the navigation tree built, 256 MiB of random bytes and a 2 GiB
#    PE (a real image, then zeros): against the file size (what a viewer holding the file once
#    needs; no peer viewer is run here), and the 2 GiB figure against the 256 MiB one;
#  - Copy of 300 MiB after an edit: peak memory above the open document against the clipboard
#    text itself (three characters per byte in the hex column);
#  - `orbvane-cli script --save` of a 4 GiB sparse file with one byte changed against
#    `cp --sparse=always` of it: time, and the blocks each leaves on disk.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/bench/snapshots/bench_snapshots"
[ -x "$bin" ] || bin="$build/bench_snapshots"
cli="$build/orbvane-cli"
[ -x "$cli" ] || cli="$build/cli/orbvane-cli"
dir=$(mktemp -d --tmpdir="${BENCH_DIR:-/tmp}")
trap 'rm -rf "$dir"' EXIT
mib=$((1024 * 1024))

head -c $((256 * mib)) /dev/urandom > "$dir/random.bin"
cp "$here/../../tests/fixtures/formats/hello32.exe" "$dir/large.exe"
truncate -s $((2048 * mib)) "$dir/large.exe"
cat "$dir/random.bin" > /dev/null

command -v okteta > /dev/null && echo "(okteta is installed, but a GUI peer's peak cannot be read at 'opened'; the limit is the file size)"
read t1 p1 label1 rows1 < <("$bin" navigate "$dir/random.bin")
read t2 p2 label2 rows2 < <("$bin" navigate "$dir/large.exe")
awk -v t="$t1" -v p="$p1" -v n=$((256 * mib)) -v l="$label1" 'BEGIN {
  printf "navigate 256 MiB random   %6.2fs  peak %5.0f MiB  ratio to the file %.2f (aim <= 0.35 x a viewer holding it once)  tree: %s\n", t, p / 1048576, p / n, l }'
awk -v t="$t2" -v p="$p2" -v q="$p1" -v n=$((2048 * mib)) -v l="$label2" -v r="$rows2" 'BEGIN {
  printf "navigate 2 GiB PE         %6.2fs  peak %5.0f MiB  ratio to the file %.3f, to the 256 MiB figure %.2f (aim <= 1.1)  tree: %s, %d rows\n", t, p / 1048576, p / n, p / q, l, r }'

head -c $((300 * mib)) /dev/urandom > "$dir/copy.bin"
read opened peak copied < <("$bin" copy "$dir/copy.bin")
awk -v o="$opened" -v p="$peak" -v c="$copied" 'BEGIN {
  printf "copy 300 MiB after an edit  above the open document %5.0f MiB  ratio to the clipboard text %.2f (aim ~1: no other copy)\n", (p - o) / 1048576, (p - o) / c }'

large=$((4096 * mib))
truncate -s $large "$dir/sparse.bin"
for at in 0 1073741824 3758096384 4294963200; do
  head -c 4096 /dev/urandom | dd of="$dir/sparse.bin" bs=4096 seek=$((at / 4096)) conv=notrunc status=none
done
echo 'setByteAt(1 << 31, 0x41)' > "$dir/patch.py"
now() { date +%s.%N; }
t0=$(now); cp --sparse=always "$dir/sparse.bin" "$dir/cp.bin"; sync; t1=$(now)
cp --sparse=always "$dir/sparse.bin" "$dir/work.bin"; sync
t2=$(now); /usr/bin/time -f %M -o "$dir/cli.mem" "$cli" script --save "$dir/patch.py" "$dir/work.bin" > /dev/null; sync; t3=$(now)
byte=$(od -An -tu1 -j $((1 << 31)) -N1 "$dir/work.bin" | tr -d ' ')
awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v m="$(cat "$dir/cli.mem")" -v cb="$(du -k "$dir/cp.bin" | cut -f1)" \
    -v wb="$(du -k "$dir/work.bin" | cut -f1)" -v byte="$byte" 'BEGIN {
  printf "script --save 4 GiB sparse  %.2fs against cp --sparse=always %.2fs: ratio %.2f (aim <= 2)  on disk %d KiB against %d KiB  peak %d MiB  byte changed: %s\n",
    d - c, b - a, (d - c) / (b - a), wb, cb, m / 1024, byte == 65 ? "yes" : "NO" }'
