#!/usr/bin/env bash
# virtual-display.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT...]
#
# Runs the command on a virtual X display of its own and stops the display afterwards; the
# command's exit status is the script's. A display number another server took in the meantime
# is no failure, as it is for "xvfb-run -a", which picks a number that looks free and gives up
# when another run took it first: Xvfb refuses a number in use atomically, and the next one is
# tried, so runs started at the same moment, also of other build trees on the same machine,
# each get a display.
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

# Display numbers from 100 up, away from the ones a desktop uses (the headless tests' library
# falls back to :0), from a place of this run's own so that parallel runs rarely meet. A number
# another server holds makes this Xvfb stop at once; then the next one is tried. The server
# says its number once it accepts clients (-displayfd); -noreset keeps its state while the
# clients of a test come and go.
start=$(( 100 + ($$ * 7 + RANDOM) % 800 ))
number=""
for attempt in $(seq 0 99); do
    candidate=$(( 100 + (start - 100 + attempt) % 800 ))
    : >"$work/number"
    Xvfb ":$candidate" -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
        3>"$work/number" 2>"$work/server.log" &
    server=$!
    # Ready once it wrote its number; a loaded machine may take a while to start it.
    for _ in $(seq 1 1200); do
        if grep -q '^[0-9][0-9]*$' "$work/number" 2>/dev/null; then
            number="$(head -n 1 "$work/number")"
            break 2
        fi
        if ! kill -0 "$server" 2>/dev/null; then
            break
        fi
        sleep 0.05
    done
    # Taken by another server, or never ready: the next number.
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
done

if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "$0: no Xvfb could be started:" >&2
    cat "$work/server.log" >&2
    exit 1
fi

DISPLAY=":$number" "$@"
