#!/usr/bin/env bash
# orbvane-cli get against curl, same local server, same body, same run: a plain body
# (curl -o) and a gzip-encoded one (curl --compressed -o). Rounds alternate between the
# two sides; the best round of each counts. Also the peak resident memory of each side.
# Prints ours / curl per row. SIZE_MIB sets the body size (default 256).
set -euo pipefail
build=${1:-build}
cli="$build/orbvane-cli"
[ -x "$cli" ] || { echo "no $cli: build the orbvane-cli target first" >&2; exit 1; }
command -v curl > /dev/null || { echo "curl is not installed: nothing to compare with" >&2; exit 1; }
rounds=${ROUNDS:-3}
mib=$((1024 * 1024))
size=$(( ${SIZE_MIB:-256} * mib ))
dir=$(mktemp -d)
server_pid=
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null; rm -rf "$dir"; }
trap cleanup EXIT

# Half random, half log-like text: a body that is neither trivial to send nor to inflate.
{ head -c $((size / 2)) /dev/urandom
  yes "GET /index.html HTTP/1.1 200 Mozilla/5.0 session=0x4f3a user=analyst ok" | head -c $((size - size / 2)) || true; } > "$dir/body.bin"
gzip -1 -c "$dir/body.bin" > "$dir/body.gz"

python3 "$(dirname "$0")/serve.py" "$dir/body.bin" "$dir/body.gz" > "$dir/port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$dir/port" ] && break; sleep 0.1; done
base="http://127.0.0.1:$(cat "$dir/port")"

now() { echo "${EPOCHREALTIME/./}"; }
# best "COMMAND": the best time in microseconds over the rounds.
best_pair() {
  local ours=999999999999 theirs=999999999999 t0 t1 round
  for ((round = 0; round < rounds; ++round)); do
    t0=$(now); eval "$1"; t1=$(now); (( t1 - t0 < ours )) && ours=$((t1 - t0))
    t0=$(now); eval "$2"; t1=$(now); (( t1 - t0 < theirs )) && theirs=$((t1 - t0))
  done
  echo "$ours $theirs"
}
peak_kib() { /usr/bin/time -f %M bash -c "$1" 2>&1 > /dev/null | tail -1; }

ours_plain="'$cli' get --direct '$base/plain' -o '$dir/ours' 2> /dev/null"
curl_plain="curl -s --noproxy '*' -o '$dir/theirs' '$base/plain'"
ours_gzip="'$cli' get --direct '$base/gzip' -o '$dir/ours' 2> /dev/null"
curl_gzip="curl -s --noproxy '*' --compressed -o '$dir/theirs' '$base/gzip'"

# Both sides must agree before their times mean anything.
for pair in plain gzip; do
  o=ours_$pair c=curl_$pair
  eval "${!o}"; eval "${!c}"
  cmp -s "$dir/ours" "$dir/theirs" || { echo "$pair: orbvane-cli and curl disagree" >&2; exit 1; }
  cmp -s "$dir/ours" "$dir/body.bin" || { echo "$pair: the body is not the served one" >&2; exit 1; }
done

printf '%-6s %5s %10s %10s %7s %12s %12s\n' body MiB "ours ms" "curl ms" ratio "ours KiB" "curl KiB"
row() {
  read -r ours theirs < <(best_pair "$2" "$3")
  local m1 m2
  m1=$(peak_kib "$2"); m2=$(peak_kib "$3")
  awk -v b="$1" -v s=$((size / mib)) -v o="$ours" -v r="$theirs" -v m1="$m1" -v m2="$m2" 'BEGIN {
    printf "%-6s %5d %10.1f %10.1f %7.2f %12d %12d (aim: ratio <= 1.2)\n", b, s, o / 1000, r / 1000, o / r, m1, m2 }'
}
row plain "$ours_plain" "$curl_plain"
row gzip "$ours_gzip" "$curl_gzip"

# Opening the same bodies as documents through the frame, against curl -o once more. The
# document holds the whole body, so its memory is the body plus the program itself.
opener="$build/open_download_bench"
if [ -x "$opener" ]; then
  printf '\n%-6s %5s %10s %10s %7s %12s %12s\n' open MiB "ours ms" "curl ms" ratio "ours KiB" "doc KiB"
  for pair in plain gzip; do
    best=999999999
    for ((round = 0; round < rounds; ++round)); do
      read -r ms kib length < <("$opener" "$base/$pair" 2> /dev/null)
      [ "$length" = "$size" ] || { echo "open $pair: the document holds $length bytes, not $size" >&2; exit 1; }
      best=$(awk -v a="$ms" -v b="$best" 'BEGIN { print (a < b ? a : b) }')
    done
    c=curl_$pair
    read -r _ theirs < <(best_pair "true" "${!c}")
    awk -v b="$pair" -v s=$((size / mib)) -v o="$best" -v r="$theirs" -v m="$kib" -v d=$((size / 1024)) 'BEGIN {
      printf "%-6s %5d %10.1f %10.1f %7.2f %12d %12d\n", b, s, o, r / 1000, o / (r / 1000), m, d }'
  done
else
  echo "no $opener: build the open_download_bench target to time opening as a document" >&2
fi
