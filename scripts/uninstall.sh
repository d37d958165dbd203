#!/usr/bin/env bash
# Removes what scripts/main.sh installed: the bundles from ~/.vst3 and ~/.lv2, the two
# programs from ~/.local/bin ($SKORVATH_PREFIX/bin), the factory presets and the skins from
# the shared data folder. The user's own presets and settings stay where they are.
set -euo pipefail
prefix="${SKORVATH_PREFIX:-$HOME/.local}"
shared="/opt/Kelvra Group/Skorvath 2"

rm -rf "$HOME/.vst3/Skorvath 2.vst3" "$HOME/.lv2/Skorvath 2.lv2"
rm -f "$prefix/bin/Skorvath 2" "$prefix/bin/skorvath-host"

# Only the files the install put there, and then the folders it left empty.
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
if [ -d "$shared" ]; then
    files=("$shared/Presets/Presets.kelvrapkg")
    for size in 1180 1475 2360; do
        files+=("$shared/Skins/$size.kelvraskin" "$shared/Skins/Dark/$size.kelvraskin")
    done
    "${sudo_cmd[@]}" rm -f "${files[@]}"
    for dir in "$shared/Skins/Dark" "$shared/Skins" "$shared/Presets" "$shared" "${shared%/*}"; do
        "${sudo_cmd[@]}" rmdir "$dir" 2>/dev/null || true
    done
fi

echo "Removed Skorvath 2. Your presets and settings stay in ~/.config/Kelvra Group/Skorvath 2."
