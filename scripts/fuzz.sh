#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (a compiler warning in our sources fails the build) and runs
# each for SECONDS (default 60) from its committed seeds in fuzz/corpus/<name>, as many at
# once as there are cores. Fails on any finding (a crash, a sanitizer report, a broken
# invariant, a hang, a leak or an allocation beyond the limit); the inputs it found, the
# logs and any finding's input stay in <build>/fuzz-runs/<name>/. Usage: fuzz.sh [SECONDS]
# [NAME...]; for a longer run, for instance an hour each: fuzz.sh 3600. SKORVATH_FUZZ_JOBS
# caps the build jobs and the runs at once (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
jobs="${SKORVATH_FUZZ_JOBS:-$(nproc)}"
dir="${SKORVATH_FUZZ_BUILD_DIR:-build-fuzz}"

./scripts/setup.sh

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSKORVATH_SANITIZE=address,undefined -DSKORVATH_BUILD_FUZZERS=ON \
    -DSKORVATH_BUILD_PLUGIN=OFF -DSKORVATH_BUILD_TESTS=OFF -DSKORVATH_BUILD_BENCHMARKS=OFF \
    -DSKORVATH_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$dir" --parallel "$jobs" --target skorvath_fuzzers

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for corpus in fuzz/corpus/*/; do
        names+=("$(basename "$corpus")")
    done
fi

runs="$PWD/$dir/fuzz-runs"

run_one () {
    local name="$1" out="$runs/$1"
    mkdir -p "$out/found"
    # The first folder takes what the run finds; the committed seeds are only read. Each
    # input gets ten seconds and 2 GB; the user's folders point into the run's own folder.
    # The targets that paint never reach a display (unset, JUCE would open ":0").
    DISPLAY=:-1 HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" \
        ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$dir/fuzz/skorvath_fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/" "$out/found" "fuzz/corpus/$name" \
        >"$out/log" 2>&1
}

# What a run did: its executions and its coverage (edges, features) at the end.
summary () {
    local log="$runs/$1/log" executions coverage
    executions="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)"
    coverage="$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)"
    printf '%-16s %12s executions  %s\n' "$1" "${executions:-?}" "${coverage:-no coverage line}"
}

failed=()
pending=()

wait_for () {
    local entry name pid
    for entry in "$@"; do
        name="${entry%%:*}"
        pid="${entry#*:}"
        if wait "$pid"; then
            summary "$name"
        else
            summary "$name"
            echo "== $name found a fault; the end of its log ($runs/$name/log):" >&2
            tail -40 "$runs/$name/log" >&2
            failed+=("$name")
        fi
    done
}

echo "== fuzzing ${#names[@]} targets for ${seconds} s each, ${jobs} at a time"
for name in "${names[@]}"; do
    run_one "$name" &
    pending+=("$name:$!")
    if [ ${#pending[@]} -ge "$jobs" ]; then
        wait_for "${pending[@]}"
        pending=()
    fi
done
wait_for "${pending[@]}"

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]}" >&2
    exit 1
fi
echo "fuzz: no findings"
