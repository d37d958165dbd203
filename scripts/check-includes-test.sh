#!/usr/bin/env bash
# Tests check-includes.sh: the real tree passes, and a copy of it with one planted include
# that breaks the folder table fails, naming the file. Then one include at a time in an
# otherwise empty tree, against the table's rules.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
check="$here/check-includes.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0

expect () {
    local want="$1" tree="$2" what="$3" output status=0
    output="$("$check" "$tree" 2>&1)" || status=$?
    if { [ "$want" = pass ] && [ "$status" -ne 0 ]; } || { [ "$want" = fail ] && [ "$status" -eq 0 ]; }; then
        echo "FAILED: expected the check to $want: $what" >&2
        echo "$output" >&2
        failed=1
    fi
    if [ "$want" = fail ] && [ "$status" -ne 0 ] && [ -n "${4:-}" ] && [[ "$output" != *"$4"* ]]; then
        echo "FAILED: the report does not name $4: $what" >&2
        echo "$output" >&2
        failed=1
    fi
}

# The real tree, then the same tree with the content layer reaching into the browser.
copy="$scratch/copy"
mkdir -p "$copy"
for folder in parameters dsp content resources plugin skin lookandfeel widgets browser editor; do
    if [ -d "$root/$folder" ]; then
        cp -R "$root/$folder" "$copy/"
    fi
done
expect pass "$copy" "the checkout's own folders"
mkdir -p "$copy/content"
printf '#pragma once\n\n#include "browser/CharactersInputFilter.h"\n' >"$copy/content/Planted.h"
expect fail "$copy" "content/ including browser/" "content/Planted.h:3"

# One include at a time: the including file, the line, and whether the table allows it.
cases=(
    'dsp/A.h|#include "parameters/Parameter.h"|pass'
    'content/A.cpp|#include "parameters/ParameterManager.h"|pass'
    'plugin/A.cpp|#include "editor/BasePluginEditor.h"|fail'
    'editor/A.cpp|#include "widgets/controls/Knob.h"|pass'
    'browser/A.cpp|#include "lookandfeel/menus/Menu.h"|pass'
    'tests/content/A.cpp|#include "editor/Anything.h"|pass'
    'cli/A.cpp|#include "plugin/BasePlugin.h"|pass'
    'dsp/sub/A.h|#include "dsp/Vec4.h"|pass'
    'dsp/A.h|#include <vector>|pass'
    'dsp/A.h|#include "juce_core/juce_core.h"|pass'
    'plugin/A.cpp|#include "SkorvathBinaryData.h"|pass'
    'parameters/A.h|#include "content/Preset.h"|fail'
    'parameters/A.h|#include "dsp/Shaper.h"|fail'
    'dsp/A.h|#include "content/Preset.h"|fail'
    'content/A.h|#include "plugin/BasePlugin.h"|fail'
    'content/A.cpp|  #  include <browser/FilterDesign.h>|fail'
    'plugin/A.cpp|#include "editor/SkinLoader.h"|fail'
    'plugin/A.cpp|#include "skin/Skin.h"|fail'
    'plugin/A.h|#include "widgets/Knob.h"|fail'
    'parameters/A.h|#include "SkorvathBinaryData.h"|fail'
    'dsp/A.h|#include "SkorvathBinaryData.h"|fail'
    'content/A.h|#include "resources/SkorvathResources.h"|fail'
    'content/A.h|#include "dsp/Shaper.h"|fail'
    'resources/A.h|#include "content/Preset.h"|fail'
    'dsp/A.h|#include "cli/HostSession.h"|fail'
    'plugin/A.cpp|#include "tests/support/TempFolder.h"|fail'
    'skin/A.cpp|#include "plugin/BasePlugin.h"|pass'
    'skin/A.cpp|#include "content/SafeXml.h"|pass'
    'skin/A.cpp|#include "lookandfeel/DefaultLookAndFeel.h"|fail'
    'skin/A.cpp|#include "widgets/containers/Panel.h"|fail'
    'skin/A.cpp|#include "editor/WidgetFactory.h"|fail'
    'skin/A.cpp|#include "editor/BasePluginEditor.h"|fail'
    'lookandfeel/A.h|#include "skin/SkinElements.h"|pass'
    'lookandfeel/A.cpp|#include "widgets/image/ImgKnob.h"|fail'
    'lookandfeel/menus/A.h|#include "lookandfeel/controls/ParameterController.h"|pass'
    'lookandfeel/menus/A.h|#include "widgets/base/GUIController.h"|fail'
    'lookandfeel/A.h|#include "browser/Browser.h"|fail'
    'lookandfeel/A.h|#include "editor/ParameterPopup.h"|fail'
    'widgets/A.cpp|#include "skin/Skin.h"|pass'
    'widgets/A.cpp|#include "lookandfeel/FrontWindow.h"|pass'
    'widgets/A.h|#include "editor/BasePluginEditor.h"|fail'
    'widgets/A.h|#include "browser/ContentBrowser.h"|fail'
    'browser/A.h|#include "widgets/base/GUIController.h"|pass'
    'browser/A.cpp|#include "editor/FrontWindow.h"|fail'
    'editor/A.cpp|#include "skin/PackageSkin.h"|pass'
    'editor/A.cpp|#include "browser/ContentBrowser.h"|pass'
)
n=0
for entry in "${cases[@]}"; do
    IFS='|' read -r path line want <<<"$entry"
    n=$((n + 1))
    tree="$scratch/case$n"
    mkdir -p "$tree/$(dirname "$path")"
    printf '%s\n' "$line" >"$tree/$path"
    expect "$want" "$tree" "$path: $line" "$path:1"
done

# An include of a file beside the including one is its own folder's.
tree="$scratch/beside"
mkdir -p "$tree/content"
printf '#include "Neighbour.h"\n' >"$tree/content/A.cpp"
touch "$tree/content/Neighbour.h"
expect pass "$tree" "an include beside the file"

# Includes relative to the including file count as the paths they name, whether the file
# named is there or not: the including file, the line, the files there, the verdict.
relative_cases=(
    'plugin/A.cpp|#include "../editor/BasePluginEditor.h"|editor/BasePluginEditor.h|fail'
    'plugin/A.cpp|#include "../editor/Missing.h"||fail'
    'plugin/A.cpp|#include "./../skin/Skin.h"|skin/Skin.h|fail'
    'content/sub/A.cpp|#include "../../browser/ContentBrowser.h"|browser/ContentBrowser.h|fail'
    'dsp/A.h|#include "../content/Preset.h"||fail'
    'widgets/controls/A.h|#include "../../browser/Browser.h"||fail'
    'widgets/controls/A.h|#include "../base/GUIController.h"|widgets/base/GUIController.h|pass'
    'browser/filters/A.cpp|#include "../ContentBrowser.h"|browser/ContentBrowser.h|pass'
    'editor/A.cpp|#include "../browser/ContentBrowser.h"|browser/ContentBrowser.h|pass'
    'browser/A.cpp|#include "filters/FiltersEditor.h"|browser/filters/FiltersEditor.h|pass'
    'plugin/A.cpp|#include "editor/X.h"|plugin/editor/X.h|pass'
    'content/A.cpp|#include "../../outside/Other.h"||pass'
)
for entry in "${relative_cases[@]}"; do
    IFS='|' read -r path line present want <<<"$entry"
    n=$((n + 1))
    tree="$scratch/case$n"
    mkdir -p "$tree/$(dirname "$path")"
    printf '%s\n' "$line" >"$tree/$path"
    if [ -n "$present" ]; then
        mkdir -p "$tree/$(dirname "$present")"
        touch "$tree/$present"
    fi
    expect "$want" "$tree" "$path: $line" "$path:1"
done

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "check-includes-test: the check passes the tree and decides ${n} single-include cases as the table says"
