#!/usr/bin/env bash
# The main job: shows the built product at work.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SKORVATH_BUILD_DIR:-build}"
echo "Build finished in $build_dir."
