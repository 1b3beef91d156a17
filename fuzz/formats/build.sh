#!/usr/bin/env bash
# Builds the libFuzzer targets of the format summaries with clang (ASan and UBSan) into
# OUT (default build-fuzz/formats). Not part of the normal build; fuzz/run_all.sh uses it.
#   fuzz/formats/build.sh [OUT]
#   build-fuzz/formats/fuzz_html -dict=fuzz/formats/html.dict -max_total_time=300 CORPUS_DIR
# The library is compiled once (JOBS files at a time, default 2) and linked into each target.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz/formats}
mkdir -p "$out/obj"
cxx=${CXX:-clang++-14}
jobs=${JOBS:-2}
common=(-std=c++17 -g -O1 -fno-sanitize-recover=undefined -I"$root")

# Rebuilds an object only when its source or a header of the library is newer.
export cxx out root
compile() {
    local source=$1 object
    object=$out/obj/$(basename "${source%.cpp}").o
    if [[ ! -f $object || $source -nt $object ]] || [[ -n $(find "$root/formats" -name '*.h' -newer "$object") ]]; then
        "$cxx" "${@:2}" -c "$source" -o "$object"
    fi
}
export -f compile
for object in "$out"/obj/*.o; do   # objects of sources since removed
    [[ -e $object && ! -e $root/formats/$(basename "${object%.o}").cpp ]] && rm -f "$object"
done
printf '%s\n' "$root"/formats/*.cpp |
    xargs -P "$jobs" -I{} bash -c 'compile "$1" "${@:2}"' _ {} "${common[@]}" -fsanitize=fuzzer-no-link,address,undefined

for target in fuzz_detect fuzz_pe fuzz_ole2 fuzz_html fuzz_vba; do
    "$cxx" "${common[@]}" -fsanitize=fuzzer,address,undefined "$root/fuzz/formats/$target.cpp" "$out"/obj/*.o \
        -o "$out/$target"
    echo "built $out/$target"
done
