#!/usr/bin/env bash
# The shipped plugins, run headless by orbvane-cli script over the same 4 MiB file (3 MiB of an
# executable and 1 MiB of random bytes) in the same run as a peer doing the same job:
#   Hashes  against md5sum, sha1sum and sha256sum one after the other;
#   Strings against strings -n 5 twice (ASCII, then UTF-16LE), output to a file as ours goes;
#   Entropy against the same plugin in a bare python3 with the program's functions stubbed
#           (the cost of the program around the script: start, document, interpreter).
# A first row shows that cost alone: an empty script against python3 starting and ending.
# Rounds alternate between the two sides; the best round of each side counts. Prints ours / peer.
set -euo pipefail
build=${1:-build}
cli="$build/orbvane-cli"
[ -x "$cli" ] || { echo "no $cli: build the orbvane-cli target first" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
plugins="$here/../../plugins"
# The interpreter itself, not a launcher in front of it (a version manager's shim costs a second).
python=$(python3 -c 'import sys; print(sys.executable)')
rounds=${ROUNDS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mib=$((1024 * 1024))

{ head -c $((3 * mib)) "$cli"; head -c $((1 * mib)) /dev/urandom; } > "$dir/sample.bin"
[ "$(stat -c %s "$dir/sample.bin")" -eq $((4 * mib)) ] || { echo "could not make the 4 MiB sample" >&2; exit 1; }

# The program's script functions over one file, for running a plugin in python3 alone.
cat > "$dir/bare.py" <<'PY'
import sys
data = open(sys.argv[2], 'rb').read()
names = dict(getDocumentCount=lambda: 1, getSelectionLength=lambda: 0, getSelectionOffset=lambda: 0,
             getSelection=lambda: None, getDocument=lambda: data, getDocumentName=lambda: 'sample.bin',
             newDocument=lambda *a: None, setDocument=lambda b: None, setBookmark=lambda *a: 0,
             __name__='__main__')
exec(compile(open(sys.argv[1]).read(), sys.argv[1], 'exec'), names)
PY

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds
best_pair() {
  local ours=999999999999 theirs=999999999999 t0 t1 round
  eval "$1" > /dev/null; eval "$2" > /dev/null   # warm the page cache and the binaries
  for ((round = 0; round < rounds; ++round)); do
    t0=$(now); eval "$1" > /dev/null; t1=$(now); (( t1 - t0 < ours )) && ours=$((t1 - t0))
    t0=$(now); eval "$2" > /dev/null; t1=$(now); (( t1 - t0 < theirs )) && theirs=$((t1 - t0))
  done
  echo "$ours $theirs"
}

# The digests must agree before the times mean anything.
ours_digests=$("$cli" script "$plugins/Hashes/main.py" "$dir/sample.bin" | awk 'NR > 1 { print $2 }')
tool_digests=$(for t in md5sum sha1sum sha256sum; do $t < "$dir/sample.bin" | cut -d' ' -f1; done)
[ "$ours_digests" = "$tool_digests" ] || { echo "Hashes and the coreutils disagree" >&2; exit 1; }

printf '%-8s %-28s %10s %10s %7s\n' plugin peer "ours ms" "peer ms" ratio
row() {
  read -r ours theirs < <(best_pair "$3" "$4")
  awk -v m="$1" -v t="$2" -v o="$ours" -v r="$theirs" 'BEGIN {
    printf "%-8s %-28s %10.1f %10.1f %7.2f\n", m, t, o / 1000, r / 1000, o / r }'
}
# What every run costs before a plugin does anything: the program, the document, the interpreter.
echo pass > "$dir/empty.py"
row "(empty)" "python3 -c pass" \
  "'$cli' script '$dir/empty.py' '$dir/sample.bin'" \
  "'$python' -c pass"
row Hashes "md5sum+sha1sum+sha256sum" \
  "'$cli' script '$plugins/Hashes/main.py' '$dir/sample.bin'" \
  "md5sum '$dir/sample.bin'; sha1sum '$dir/sample.bin'; sha256sum '$dir/sample.bin'"
row Strings "strings -n 5 (ASCII, UTF-16LE)" \
  "'$cli' script '$plugins/Strings/main.py' '$dir/sample.bin' -o '$dir/ours.txt'" \
  "{ strings -a -n 5 -t x '$dir/sample.bin'; strings -a -n 5 -e l -t x '$dir/sample.bin'; } > '$dir/theirs.txt'"
row Entropy "python3 alone, same script" \
  "'$cli' script '$plugins/Entropy/main.py' '$dir/sample.bin'" \
  "'$python' '$dir/bare.py' '$plugins/Entropy/main.py' '$dir/sample.bin'"
