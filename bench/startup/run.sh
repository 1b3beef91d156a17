#!/usr/bin/env bash
# Start to usable: the real program under Xvfb, from its launch until the hex view has
# painted the first rows of a 256 MiB file, against the empty start (until the main window
# has painted). The program reports the moment itself (ORBVANE_EXIT_AFTER_FIRST_PAINT) and
# exits; peak memory comes from the time tool. Median of three runs each; a fresh home
# folder, so no earlier session's files are reopened.
set -euo pipefail
build=${1:-build}
bin="$build/orbvane"
display=${BENCH_DISPLAY:-:77}
dir=$(mktemp -d --tmpdir="${BENCH_DIR:-/tmp}")
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
if ! command -v Xvfb >/dev/null || ! command -v xdpyinfo >/dev/null; then
  echo "startup: needs Xvfb and xdpyinfo (apt-get install xvfb x11-utils); skipped"
  exit 0
fi
if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  Xvfb "$display" -screen 0 1400x900x24 >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
fi
size=$((256 * 1024 * 1024))
head -c $size /dev/urandom > "$dir/random.bin"
(base64 -w 76 < /dev/urandom || true) | head -c $size > "$dir/text.txt"
cat "$dir/random.bin" "$dir/text.txt" > /dev/null

run() {  # prints "ms peak-KiB" of one start
  local home="$dir/home.$RANDOM" out
  mkdir -p "$home"
  out=$( { HOME="$home" DISPLAY="$display" ORBVANE_EXIT_AFTER_FIRST_PAINT=1 /usr/bin/time -f "peak %M" \
           timeout 60 "$bin" "$@" 2>&1; } || true)
  rm -rf "$home"
  echo "$out" | awk '/usable after/ { ms = $3 } /^peak/ { kb = $2 } END { print ms + 0, kb + 0 }'
}

median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

measure() {  # label, then program arguments
  local label=$1; shift
  local a b c
  a=$(run "$@"); b=$(run "$@"); c=$(run "$@")
  median3 "$a" "$b" "$c" | awk -v l="$label" '{ printf "%-22s usable after %6.0f ms   peak %7.1f MiB\n", l, $1, $2 / 1024 }'
}

empty=$(measure "empty start")
echo "$empty"
for file in random.bin text.txt; do
  line=$(measure "$file (256 MiB)" "$dir/$file")
  echo "$line"
  awk -v e="$(echo "$empty" | awk '{ print $5 }')" -v f="$(echo "$line" | awk '{ print $6 }')" \
    'BEGIN { printf "  the file costs %.0f ms over the empty start\n", f - e }'
done
