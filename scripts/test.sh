#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the DSP tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the parameter tests
# under ThreadSanitizer, then the whole suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
jobs="$(nproc)"
build_dir="${SKORVATH_BUILD_DIR:-build}"

./scripts/setup.sh

# Sanitizer builds compile only the test programs they run.
sanitized_run () {
    local dir="$1" sanitizer="$2"; shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSKORVATH_SANITIZE="$sanitizer" -DSKORVATH_BUILD_PLUGIN=OFF -DSKORVATH_BUILD_BENCHMARKS=OFF >/dev/null
    local target
    for target in "$@"; do
        if [ -d "tests/${target}" ]; then
            cmake --build "$dir" --parallel "$jobs" --target "skorvath_${target}_tests"
            echo "== ${target} tests under ${sanitizer} sanitizer"
            "$dir/tests/skorvath_${target}_tests" --gtest_brief=1
        fi
    done
}

UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    sanitized_run "${build_dir}-asan" address,undefined dsp parameters
TSAN_OPTIONS=halt_on_error=1 \
    sanitized_run "${build_dir}-tsan" thread parameters

./scripts/build.sh
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 900
