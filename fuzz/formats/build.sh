#!/usr/bin/env bash
# Builds the libFuzzer targets of the format summaries with clang (ASan and UBSan) into
# OUT (default build-fuzz/formats). Not part of the normal build.
#   fuzz/formats/build.sh [OUT]
#   build-fuzz/formats/fuzz_html -dict=fuzz/formats/html.dict -max_total_time=300 CORPUS_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz/formats}
mkdir -p "$out"
cxx=${CXX:-clang++-14}
flags=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/formats")
for target in fuzz_detect fuzz_pe fuzz_ole2 fuzz_html; do
    "$cxx" "${flags[@]}" "$root/fuzz/formats/$target.cpp" "$root"/formats/*.cpp -o "$out/$target"
    echo "built $out/$target"
done
