#!/usr/bin/env bash
# Builds every libFuzzer target (format summaries, header pipeline, bookmark file, decode
# operations) with clang and runs each for FUZZ_SECONDS, FUZZ_JOBS targets at a time, then prints the executions of each.
#   fuzz/run_all.sh                     (or: make fuzz FUZZ_SECONDS=300)
#   FUZZ_SECONDS=60 FUZZ_JOBS=2 FUZZ_TARGETS="fuzz_pe fuzz_html" fuzz/run_all.sh
# Each target starts from its committed seeds (fuzz/seeds/<target>) and from what earlier
# runs found, kept in a scratch corpus (FUZZ_OUT/corpus/<target>, default build-fuzz/);
# new inputs go only there, never into the seeds. Logs and crash inputs are written to
# FUZZ_OUT/logs and FUZZ_OUT/artifacts. Exits non-zero when a target crashed or failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-2}
out=${FUZZ_OUT:-$root/build-fuzz}
cxx=${CXX:-clang++-14}
all_targets="fuzz_detect fuzz_pe fuzz_ole2 fuzz_vba fuzz_html fuzz_condition fuzz_preprocessor fuzz_header_pipeline fuzz_declarations fuzz_type_model_cache fuzz_bookmarks fuzz_recovery_journal fuzz_decode"
targets=${FUZZ_TARGETS:-$all_targets}

# clang with its libFuzzer and sanitizer runtimes; only fuzzing needs them.
if ! command -v "$cxx" >/dev/null || ! compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
    if [[ $(id -u) -ne 0 ]]; then
        echo "fuzzing needs clang-14 and libclang-rt-14-dev: apt-get install -y clang-14 libclang-rt-14-dev" >&2
        exit 1
    fi
    echo "installing clang-14 and libclang-rt-14-dev"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang-14 libclang-rt-14-dev >/dev/null
fi

echo "building the fuzz targets in $out"
CXX=$cxx bash "$root/fuzz/formats/build.sh" "$out/formats" >/dev/null
cmake -S "$root/fuzz/headers" -B "$out/headers" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$out/headers" -j "$jobs" >/dev/null
cmake -S "$root/fuzz/document" -B "$out/document" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$out/document" -j "$jobs" >/dev/null
cmake -S "$root/fuzz/decode" -B "$out/decode" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$out/decode" -j "$jobs" >/dev/null

binary() {
    case $1 in
    fuzz_detect | fuzz_pe | fuzz_ole2 | fuzz_vba | fuzz_html) echo "$out/formats/$1" ;;
    fuzz_bookmarks | fuzz_recovery_journal) echo "$out/document/$1" ;;
    fuzz_decode) echo "$out/decode/$1" ;;
    *) echo "$out/headers/$1" ;;
    esac
}

mkdir -p "$out/logs" "$out/artifacts"
run() {   # target
    local target=$1 bin corpus extra=()
    bin=$(binary "$target")
    corpus=$out/corpus/$target
    mkdir -p "$corpus"
    case $target in fuzz_html | fuzz_detect) extra=(-dict="$root/fuzz/formats/html.dict") ;; esac
    local status=0
    # A slow input is a finding too: more than 25 s on one input stops the run.
    "$bin" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 "${extra[@]}" \
        -artifact_prefix="$out/artifacts/$target-" "$corpus" "$root/fuzz/seeds/$target" \
        >"$out/logs/$target.log" 2>&1 || status=$?
    echo "$status" >"$out/logs/$target.status"
}

echo "running each target for $seconds s, $jobs at a time"
running=0
for target in $targets; do
    if [[ ! -x $(binary "$target") ]]; then
        echo "no such target: $target" >&2
        exit 1
    fi
    rm -f "$out/logs/$target.status"
    run "$target" &
    running=$((running + 1))
    if ((running >= jobs)); then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

failed=0
printf '\n%-22s %14s %10s %8s  %s\n' target executions exec/s corpus result
for target in $targets; do
    log=$out/logs/$target.log
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    units=$(find "$out/corpus/$target" -type f | wc -l)
    status=$(cat "$out/logs/$target.status" 2>/dev/null || echo "?")
    result=ok
    if [[ $status != 0 ]]; then
        result="FAILED (exit $status, see $log)"
        failed=1
    fi
    printf '%-22s %14s %10s %8s  %s\n' "$target" "${executions:-?}" "${speed:-?}" "$units" "$result"
done
exit "$failed"
