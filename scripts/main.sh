#!/usr/bin/env bash
# The main job: installs the built plug-in for this user (VST3 into ~/.vst3, LV2 into
# ~/.lv2, the command-line program into ~/.local/bin, the factory presets into the shared
# data folder) and renders its built-in test signal through the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SKORVATH_BUILD_DIR:-build}"
prefix="${SKORVATH_PREFIX:-$HOME/.local}"
out="${1:-skorvath-demo.wav}"

cmake -S . -B "$build_dir" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSKORVATH_VST3_INSTALL_DIR="$HOME/.vst3" \
    -DSKORVATH_LV2_INSTALL_DIR="$HOME/.lv2" >/dev/null

# The shared data folder belongs to the system: install there with root's rights.
if [ "$(id -u)" -eq 0 ]; then
    cmake --install "$build_dir"
else
    cmake --install "$build_dir" --component plugin
    cmake --install "$build_dir" --component cli
    sudo cmake --install "$build_dir" --component factory
fi

echo
"$prefix/bin/skorvath-host" render "$out"
echo
echo "Listen to $out, or load Skorvath 2 from ~/.vst3 or ~/.lv2 in your host."
