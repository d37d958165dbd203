#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need (sox: the
# command-line tests check that it reads the program's WAV files without a warning).
# Quick when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git clang-format
    juce-modules-source lv2-dev libexpat1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core
    xvfb xauth
    # The window tests' real mouse and key input, and a window manager for host windows
    # managed as on a desktop (the interaction tests' too, which take the focus on clicks).
    libxtst-dev xdotool openbox
    # A real LV2 host for the window and interaction tests (jalv.gtk3 on a JACK server with
    # the dummy driver), LV2's own check of the bundle and lilv's plug-in listing.
    jalv jackd2 sordi lilv-utils
    # Ardour (with ardour7-lua, which makes and edits sessions from a script) and Qtractor:
    # the hosts most musicians here load the plug-in in (the LV2 checks, and the VST3
    # editors of two instances).
    ardour qtractor
    # Qtractor's engine needs an ALSA sequencer, which containers lack: the tests build an
    # empty one of their own against ALSA's headers.
    libasound2-dev
    sox
    # The hosted benchmark's peer plug-in.
    calf-plugins
    # The fuzz targets: clang with libFuzzer and the sanitizers' runtimes.
    clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
