#!/usr/bin/env bash
# Lists the functions of our C++ sources longer than LINES lines (default 100), longest first:
# lines from the first line of the signature to the closing brace, as "LINES FILE:LINE NAME".
# Usage: find-long-functions.sh [LINES] [FOLDER...] (default: every source folder, the tools,
# the benchmarks and the fuzz targets; name tests/ to see the tests' too). Braces are counted outside comments,
# strings and preprocessor lines; a brace opens a function where the text before it holds a
# parameter list and is no initializer, class, enum or namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
limit="${1:-100}"
shift || true
folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then
    folders=(parameters dsp content resources plugin skin lookandfeel widgets browser editor cli tools bench fuzz)
fi

find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 awk -v limit="$limit" '
    FNR == 1 { depth = 0; inFunction = 0; inComment = 0; pending = ""; pendingLine = 0 }
    {
        line = $0
        if (!inComment && line ~ /^[ \t]*#/)
            next
        out = ""
        n = length (line)
        for (i = 1; i <= n; ++i)
        {
            c = substr (line, i, 1)
            two = substr (line, i, 2)
            if (inComment)
            {
                if (two == "*/") { inComment = 0; ++i }
                continue
            }
            if (two == "//") break
            if (two == "/*") { inComment = 1; ++i; continue }
            if (c == "\"" || c == "\x27")
            {
                # Skip the literal, escapes included.
                for (++i; i <= n && substr (line, i, 1) != c; ++i)
                    if (substr (line, i, 1) == "\\") ++i
                out = out "_"
                continue
            }
            if (c == "{")
            {
                if (inFunction) { ++depth; continue }
                text = pending out
                gsub (/^[ \t]+|[ \t]+$/, "", text)
                kind = "block"
                if (text ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_]|$)/ || text ~ /^extern/)
                    kind = "scope"
                else if (text ~ /(^|[^A-Za-z0-9_])(class|struct|union|enum)([^A-Za-z0-9_]|$)/ && text !~ /\)[^()]*$/)
                    kind = "scope"
                else if (text ~ /\(/ && text !~ /=[^()]*$/ && text !~ /(return|=)[ \t]*[^;]*\[/)
                    kind = "function"
                if (kind == "function")
                {
                    inFunction = 1
                    functionDepth = depth
                    start = pendingLine ? pendingLine : FNR
                    name = text
                    gsub (/__attribute__[ \t]*\(\([^)]*\)\)/, "", name)
                    sub (/[ \t]*\(.*/, "", name)
                    sub (/.*[ \t*&]/, "", name)
                }
                ++depth
                pending = ""; pendingLine = 0; out = ""
                continue
            }
            if (c == "}")
            {
                --depth
                if (inFunction && depth == functionDepth)
                {
                    inFunction = 0
                    length_ = FNR - start + 1
                    if (length_ > limit)
                        printf "%d %s:%d %s\n", length_, FILENAME, start, name
                }
                pending = ""; pendingLine = 0; out = ""
                continue
            }
            if (c == ";" && !inFunction)
            {
                pending = ""; pendingLine = 0; out = ""
                continue
            }
            out = out c
        }
        if (!inFunction)
        {
            if (pendingLine == 0 && out ~ /[^ \t]/)
                pendingLine = FNR
            pending = pending " " out
        }
    }' | sort -rn
