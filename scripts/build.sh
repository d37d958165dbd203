#!/usr/bin/env bash
# Configures and builds the release tree in build/ (or $SKORVATH_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SKORVATH_BUILD_DIR:-build}"
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
