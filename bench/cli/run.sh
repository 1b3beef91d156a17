#!/usr/bin/env bash
# orbvane-cli decode end to end, standard input to standard output, against the command-line
# tool that does the same job, on the same 64 MiB input in the same run: md5 against md5sum,
# inflate against gzip -dc, base64 against base64 -d. Rounds alternate between the two sides
# so that a busy spell on the shared machine slows both; the best round of each side counts.
# Prints ours / tool per row.
set -euo pipefail
build=${1:-build}
cli="$build/orbvane-cli"
[ -x "$cli" ] || { echo "no $cli: build the orbvane-cli target first" >&2; exit 1; }
rounds=${ROUNDS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mib=$((1024 * 1024))

head -c $((64 * mib)) /dev/urandom > "$dir/random.bin"
# 48 MiB of random bytes make 64 MiB of base64 text in lines of 76 characters, as base64 writes it.
head -c $((48 * mib)) "$dir/random.bin" | base64 -w 76 > "$dir/text.b64"
# Log-like text compresses about as well as typical documents do.
awk -v size=$((64 * mib)) 'BEGIN {
  split("GET /index.html HTTP/1.1 200 404 Mozilla/5.0 user= session 0x4f3a error ok", w, " ")
  srand(1); n = 0
  while (n < size) {
    line = ""
    for (k = 0; k < 12; ++k) line = line w[int(rand() * 11) + 1] " " int(rand() * 1000) " "
    print line; n += length(line) + 1
  }
}' | head -c $((64 * mib)) | gzip -6 > "$dir/text.gz"

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds
# best_pair "OURS COMMAND" "TOOL COMMAND": the best time of each side, in microseconds.
best_pair() {
  local ours=999999999999 theirs=999999999999 t0 t1 round
  eval "$1" > /dev/null; eval "$2" > /dev/null   # warm the page cache and the binaries
  for ((round = 0; round < rounds; ++round)); do
    t0=$(now); eval "$1" > /dev/null; t1=$(now); (( t1 - t0 < ours )) && ours=$((t1 - t0))
    t0=$(now); eval "$2" > /dev/null; t1=$(now); (( t1 - t0 < theirs )) && theirs=$((t1 - t0))
  done
  echo "$ours $theirs"
}

# Both sides must agree before their times mean anything.
check() {
  cmp -s <(eval "$1") <(eval "$2") || { echo "$3: orbvane-cli and the tool disagree" >&2; exit 1; }
}
check "'$cli' decode md5 < '$dir/random.bin'" "md5sum < '$dir/random.bin' | cut -c1-32 | tr -d '\n'" md5
check "'$cli' decode inflate < '$dir/text.gz'" "gzip -dc < '$dir/text.gz'" inflate
check "'$cli' decode base64 < '$dir/text.b64'" "base64 -d < '$dir/text.b64'" base64

printf '%-8s %-10s %10s %10s %7s\n' method tool "ours ms" "tool ms" ratio
row() {
  read -r ours theirs < <(best_pair "$3" "$4")
  awk -v m="$1" -v t="$2" -v o="$ours" -v r="$theirs" 'BEGIN {
    printf "%-8s %-10s %10.1f %10.1f %7.2f (aim <= 1.2)\n", m, t, o / 1000, r / 1000, o / r }'
}
row md5 md5sum "'$cli' decode md5 < '$dir/random.bin'" "md5sum < '$dir/random.bin'"
row inflate "gzip -dc" "'$cli' decode inflate < '$dir/text.gz'" "gzip -dc < '$dir/text.gz'"
row base64 "base64 -d" "'$cli' decode base64 < '$dir/text.b64'" "base64 -d < '$dir/text.b64'"
