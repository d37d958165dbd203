#!/usr/bin/env bash
# virtual-display.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT...]
#
# Runs the command on a virtual X display of its own and stops the display afterwards; the
# command's exit status is the script's. Xvfb chooses a free display number itself and writes
# it once it accepts clients (-displayfd), so runs started at the same moment, also of other
# build trees on the same machine, never try the same number as "xvfb-run -a" does.
set -uo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT...]" >&2
    exit 2
fi
screen="$1"
shift

work="$(mktemp -d "${TMPDIR:-/tmp}/skorvath-display-XXXXXX")" || exit 1
server=""
cleanup () {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# -noreset: the display keeps its state while the clients of a test come and go.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/number" 2>"$work/server.log" &
server=$!

# Ready when the number is written; a loaded machine may take a while to start the server.
for _ in $(seq 1 1200); do
    if grep -q '^[0-9][0-9]*$' "$work/number" 2>/dev/null; then
        break
    fi
    if ! kill -0 "$server" 2>/dev/null; then
        echo "$0: Xvfb did not start:" >&2
        cat "$work/server.log" >&2
        server=""
        exit 1
    fi
    sleep 0.05
done

number="$(head -n 1 "$work/number")"
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "$0: Xvfb gave no display number within a minute" >&2
    exit 1
fi

DISPLAY=":$number" "$@"
