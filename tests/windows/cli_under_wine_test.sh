#!/usr/bin/env bash
# The Windows command-line program under Wine says and writes what the Linux one does, against the
# same simulator: reads, a write, a clamped write, a parameter file written and applied back.
#   cli_under_wine_test.sh WINDOWS_CLI HOST_BIN_DIR
set -euo pipefail
windows_cli=$(realpath "$1")
host=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every command's output and status, with the file it wrote; run in a folder of its own so the
# file's name reads the same on both systems.
scenario() {
    local out=$1
    shift
    mkdir -p "$out"
    cd "$out"
    {
        for args in "get all" "set brightness A 100" "set debounce_ms B 5000" "get brightness" \
                    "dump station.json" "set brightness A 7" "apply station.json --verify" "get brightness A"; do
            # shellcheck disable=SC2086 # the words are the arguments
            "$@" --port "$LC_TEST_PORT" $args 2>&1 && echo "status 0" || echo "status $?"
        done
    } | tr -d '\r' >transcript
    grep -v '"saved_at"' station.json | tr -d '\r' >station.kept
}
export -f scenario

# The Linux program opens the terminal itself, outside Wine.
env -u WINEPREFIX "$here/../support/with_simulator.sh" "$host/light_controller_sim" bash -c 'scenario "$0" "$1"' "$work/linux" "$host/light_controller_cli"
"$here/../support/with_simulator.sh" "$host/light_controller_sim" bash -c 'scenario "$0" wine "$1"' "$work/windows" "$windows_cli"

status=0
diff -u "$work/linux/transcript" "$work/windows/transcript" || status=1
diff -u "$work/linux/station.kept" "$work/windows/station.kept" || status=1
grep -q '^brightness A 255$' "$work/windows/transcript" || { echo "no reading in the transcript"; status=1; }
cat "$work/windows/transcript"
exit $status
