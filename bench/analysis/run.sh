#!/usr/bin/env bash
# orbvane-cli yara and disasm against the tools they must agree with, in the same run: yara
# over a 1 GiB file and over a folder of 3,000 files against `yara -s -r` (aim: within 1.2x),
# and disassembly of 1 MiB of real x86-64 code against Capstone's cstool (aim: within 1.5x).
# cstool takes the code as one command-line argument (at most 128 KiB of text), so it reads
# the 1 MiB in 32 KiB pieces, one run each; orbvane-cli reads the same pieces from one file
# in one run (the pieces' process starts are part of cstool's time: the ratio says so).
# Rounds alternate between the two sides; the best round of each counts.
#   BIG_MIB (default 1024), FILES (default 3000) scale the inputs down for a quick look.
set -euo pipefail
build=${1:-build}
cli="$build/orbvane-cli"
[ -x "$cli" ] || { echo "no $cli: build the orbvane-cli target first" >&2; exit 1; }
for tool in yara cstool objcopy; do
  command -v $tool > /dev/null || { echo "no $tool: run scripts/setup.sh" >&2; exit 1; }
done
rounds=${ROUNDS:-3}
big_mib=${BIG_MIB:-1024}
files=${FILES:-3000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat > "$dir/rules.yar" <<'RULES'
rule Injection : api { strings: $a = "CreateRemoteThread" $b = "VirtualAllocEx" wide condition: any of them }
rule Shellcode { strings: $h = { 64 A1 30 00 00 00 8B 40 0C } $r = /https?:\/\/[a-z0-9.]{4,40}\/[a-z]{3}/ condition: any of them }
rule Marker { strings: $m = "ORBVANE-BENCH-MARKER" condition: $m }
RULES

# Random bytes with a few planted matches.
head -c $((big_mib * 1024 * 1024)) /dev/urandom > "$dir/big.bin"
for at in 0 4096 $((big_mib * 512 * 1024)); do
  printf 'CreateRemoteThread ORBVANE-BENCH-MARKER' | dd of="$dir/big.bin" bs=1 seek=$at conv=notrunc status=none
done
mkdir -p "$dir/tree"
for ((i = 0; i < files; ++i)); do
  sub="$dir/tree/d$((i % 30))"
  mkdir -p "$sub"
  head -c 16384 "$dir/big.bin" | tail -c $((4096 + i % 8192)) > "$sub/f$i.bin"
  (( i % 97 == 0 )) && printf 'http://example.org/abc' >> "$sub/f$i.bin"
done

now() { echo "${EPOCHREALTIME/./}"; }
best_pair() {
  local ours=999999999999 theirs=999999999999 t0 t1 round
  eval "$1" > /dev/null || true; eval "$2" > /dev/null || true
  for ((round = 0; round < rounds; ++round)); do
    t0=$(now); eval "$1" > /dev/null || true; t1=$(now); (( t1 - t0 < ours )) && ours=$((t1 - t0))
    t0=$(now); eval "$2" > /dev/null || true; t1=$(now); (( t1 - t0 < theirs )) && theirs=$((t1 - t0))
  done
  echo "$ours $theirs"
}
# The same matches on both sides before the times mean anything: "rule path:offset:id".
yara_lines() {
  yara -s -r "$dir/rules.yar" "$1" | awk '/^0x/ { split($0, p, ":"); print rule " " path ":" p[1] ":" p[2]; next }
                                            { rule = $1; path = $2 }' | sort
}
check_yara() {
  cmp -s <("$cli" yara "$dir/rules.yar" "$1" | grep ':0x' | sort) <(yara_lines "$1") ||
    { echo "yara over $1: orbvane-cli and the yara tool disagree" >&2; exit 1; }
}
check_yara "$dir/big.bin"
check_yara "$dir/tree"

# 1 MiB of code: the .text of a large system binary.
objcopy -O binary --only-section=.text "$(command -v cmake)" "$dir/text.bin"
head -c $((1024 * 1024)) "$dir/text.bin" > "$dir/code.bin"
split -b 32768 -d -a 3 "$dir/code.bin" "$dir/piece."
cstool_all() { for p in "$dir"/piece.*; do cstool x64 "$(od -An -v -tx1 "$p" | tr -d '\n')"; done; }

printf '%-24s %10s %10s %7s\n' job "ours ms" "tool ms" ratio
row() {
  read -r ours theirs < <(best_pair "$2" "$3")
  awk -v j="$1" -v o="$ours" -v r="$theirs" -v aim="$4" 'BEGIN {
    printf "%-24s %10.1f %10.1f %7.2f (aim <= %s)\n", j, o / 1000, r / 1000, o / r, aim }'
}
row "yara ${big_mib} MiB file" "'$cli' yara '$dir/rules.yar' '$dir/big.bin'" "yara -s '$dir/rules.yar' '$dir/big.bin'" 1.2
row "yara ${files} files" "'$cli' yara '$dir/rules.yar' '$dir/tree'" "yara -s -r '$dir/rules.yar' '$dir/tree'" 1.2
row "disasm 1 MiB x64" "'$cli' disasm --arch x64 --base 0 '$dir/code.bin'" "cstool_all" 1.5
