#!/usr/bin/env bash
# Installs what is missing, checks the sources' formatting and their folder table, builds
# everything (a compiler warning in our sources fails the build) and runs every test: first
# every test program under AddressSanitizer and UndefinedBehaviorSanitizer, the parameter
# tests under ThreadSanitizer, every fuzz target for a minute, then the whole suite of the
# release build through CTest. With --quick: the source checks, then the release build
# and its suite alone, for a developer's loop (CI runs the whole).
set -euo pipefail
quick=0
case "${1:-}" in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
jobs="$(nproc)"
build_dir="${SKORVATH_BUILD_DIR:-build}"

./scripts/setup.sh

# The sources first: as .clang-format writes them, and including only what the folder
# table allows (with the check's own test).
./scripts/check-format.sh
./scripts/check-includes.sh
./scripts/check-includes-test.sh

# Runs test programs of a sanitized build directly, one after the other.
sanitized_run () {
    local dir="$1" sanitizer="$2" plugin="$3"; shift 3
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSKORVATH_SANITIZE="$sanitizer" -DSKORVATH_BUILD_PLUGIN="$plugin" -DSKORVATH_BUILD_BENCHMARKS=OFF \
        -DSKORVATH_WARNINGS_AS_ERRORS=ON >/dev/null
    local folder program
    for folder in "$@"; do
        program="$dir/tests/skorvath_${folder}_tests"
        cmake --build "$dir" --parallel "$jobs" --target "skorvath_${folder}_tests"
        echo "== ${folder} tests under ${sanitizer} sanitizer"
        # Programs that load the built bundles through JUCE's hosting also load its LV2
        # library and the system's GUI libraries, whose leaks are not ours to report.
        case "$folder" in
            plugin|hosted|windows|interaction) leaks=0 ;;
            *) leaks=1 ;;
        esac
        # Programs that show real windows get a virtual display of their own.
        # The others are headless by design and never see a display: unset, JUCE would
        # open ":0", which may be another program's virtual display; ":-1" names none.
        display=(env DISPLAY=:-1)
        case "$folder" in
            windows) display=(./scripts/virtual-display.sh 2560x1600x24) ;;
            interaction) display=(./scripts/virtual-display.sh 1920x1200x24) ;;
        esac
        # As under CTest, the user's folders and the tests' snapshots go into the build tree.
        mkdir -p "$dir/test-home"
        HOME="$PWD/$dir/test-home" XDG_CONFIG_HOME="$PWD/$dir/test-home/.config" \
            SKORVATH_SOURCE_DIR="$PWD" SKORVATH_BINARY_DIR="$PWD/$dir" \
            ASAN_OPTIONS="detect_leaks=${leaks}" "${display[@]}" "$program" --gtest_brief=1
    done
}

all_tests=()
for folder in tests/*/; do
    folder="$(basename "$folder")"
    if [ "$folder" != support ] && compgen -G "tests/${folder}/*.cpp" >/dev/null; then
        all_tests+=("$folder")
    fi
done

if [ "$quick" -eq 1 ]; then
    ./scripts/build.sh -DSKORVATH_WARNINGS_AS_ERRORS=ON
    exec ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 900
fi

UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    sanitized_run "${build_dir}-asan" address,undefined ON "${all_tests[@]}"
TSAN_OPTIONS=halt_on_error=1 \
    sanitized_run "${build_dir}-tsan" thread OFF parameters

# Every reader of outside input under libFuzzer, a minute each, in parallel.
SKORVATH_FUZZ_BUILD_DIR="${build_dir}-fuzz" ./scripts/fuzz.sh 60

./scripts/build.sh -DSKORVATH_WARNINGS_AS_ERRORS=ON

# The built LV2 bundle through LV2's own checker (lv2_validate): from a copy in a folder without the
# blank of its name, which the check would split into two arguments.
lv2_copy="$(mktemp -d)"
trap 'rm -rf "$lv2_copy"' EXIT
cp -r "$build_dir/SkorvathPlugin_artefacts/Release/LV2/Skorvath 2.lv2" "$lv2_copy/Skorvath2.lv2"
lv2_validate "$lv2_copy"/Skorvath2.lv2/*.ttl | tee "$lv2_copy/validate.log"
grep -q "Found 0 errors" "$lv2_copy/validate.log"

ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 900
