#!/usr/bin/env bash
# Checks that includes between our source folders run one way: the model never reaches
# into the GUI, and no layer reaches up into one built on it. Every include of one of our
# folders' files must come from a layer below the including folder's (the table below);
# a folder may always include its own files. An include relative to the including file
# ("../editor/X.h") counts as the path it names. Usage: check-includes.sh [SOURCE_ROOT]
# (default: this checkout).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

# The layers, lowest first. A folder may include its own files and those of the layers below
# its own, nothing of its own layer's other folders and nothing above: the model (parameters;
# the DSP core, content and the embedded resources side by side; the plug-in object), then
# the GUI (the skin model, the look-and-feel with the window stack and the GUI scale, the
# widgets, the browser, the editor), and last the LV2 entry of the bundle around them.
layers=(
    "parameters"
    "dsp content resources"
    "plugin"
    "skin"
    "lookandfeel"
    "widgets"
    "browser"
    "editor"
    "lv2"
)

# What each checked folder may include besides itself, from the table.
declare -A allowed=()
below=""
for layer in "${layers[@]}"; do
    for folder in $layer; do
        allowed[$folder]="${below# }"
    done
    below="$below $layer"
done
# These may include anything of ours; nothing of the above may include them.
unchecked="cli tools tests bench fuzz"
# The header generated from the files under resources/ counts as part of it.
generated_resources="SkorvathBinaryData.h"

folder_of () {
    local path="$1" first="${1%%/*}"
    if [ "$path" = "$generated_resources" ]; then
        echo resources
    elif [ "$first" != "$path" ] && { [ -n "${allowed[$first]+set}" ] || [[ " $unchecked " == *" $first "* ]]; }; then
        echo "$first"
    fi
}

is_allowed () {
    local from="$1" to="$2" entry
    [ "$from" = "$to" ] && return 0
    for entry in ${allowed[$from]}; do
        [ "$entry" = "$to" ] && return 0
    done
    return 1
}

failures=0
for from in "${!allowed[@]}"; do
    [ -d "$root/$from" ] || continue
    while IFS= read -r match; do
        file="${match%%:*}"
        rest="${match#*:}"
        line_number="${rest%%:*}"
        line="${rest#*:}"
        [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
        included="${BASH_REMATCH[1]}"
        # A quoted include is found beside the including file first, and one that climbs
        # ("../") can only mean a path from there: such an include is checked as the path
        # from the root that it names.
        resolved="$included"
        if [[ "$line" == *\"* ]] && { [ -e "$(dirname "$file")/$included" ] ||
            [[ "/$included/" == */../* || "/$included/" == */./* ]]; }; then
            resolved="$(realpath -m --relative-to="$root" "$(dirname "$file")/$included")"
            [[ "$resolved" == ../* ]] && continue
        fi
        to="$(folder_of "$resolved")"
        [ -n "$to" ] || continue
        if ! is_allowed "$from" "$to"; then
            shown="$included"
            [ "$resolved" = "$included" ] || shown="$included ($resolved)"
            echo "${file#"$root"/}:$line_number: $from/ may not include $shown" \
                "(allowed: ${allowed[$from]:-nothing of ours})" >&2
            failures=$((failures + 1))
        fi
    done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.mm' \
        '^[[:space:]]*#[[:space:]]*include' "$root/$from" || true)
done

if [ "$failures" -gt 0 ]; then
    echo "check-includes: $failures include(s) against the folder table in $0" >&2
    exit 1
fi
echo "check-includes: every include follows the folder table"
