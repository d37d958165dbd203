#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as the project's .clang-format writes it, and
# names the places. With --fix, formats those files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format}"

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r file; do
        [ -f "$file" ] && files+=("$file")
    done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.mm')
else
    while IFS= read -r -d '' file; do
        files+=("$file")
    done < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.mm' \) -print0)
fi

if [ "${1:-}" = "--fix" ]; then
    "$clang_format" -i --style=file "${files[@]}"
    exit 0
fi

if ! "$clang_format" --dry-run --Werror --style=file "${files[@]}"; then
    echo "check-format: the files above differ from .clang-format ($("$clang_format" --version));" \
        "scripts/check-format.sh --fix formats them" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format writes them"
