#!/usr/bin/env bash
# Runs a command against the controller simulator on a pseudo-terminal and names the port in
# LC_TEST_PORT: under Wine (WINEPREFIX set) the terminal becomes the prefix's COM7, so a Windows
# program opens it as a serial port of its own system. The command can pull the adapter out and
# plug it in again: it creates the file "unplug" or "plug" in the folder LC_TEST_CONTROL names and
# waits for "unplugged" or "plugged" there.
#   with_simulator.sh SIMULATOR COMMAND [ARGS...]
set -euo pipefail
simulator=$1
shift
work=$(mktemp -d)
control="$work/control"
mkdir "$control"
link="$work/ttyLC"
com=""
sim=""

start_simulator() {
    rm -f "$work/sim.out"
    "$simulator" --seed 7 --link "$link" >"$work/sim.out" 2>/dev/null &
    sim=$!
    for _ in $(seq 100); do
        [ -s "$work/sim.out" ] && break
        sleep 0.05
    done
    # Wine reaches the terminal itself: a link to the link would not be followed as a device.
    [ -n "$com" ] && ln -sfn "$(head -n1 "$work/sim.out")" "$com"
    return 0
}
stop_simulator() {
    [ -n "$sim" ] || return 0
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    sim=""
}
cleanup() {
    stop_simulator
    [ -n "$com" ] && rm -f "$com"
    rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${WINEPREFIX:-}" ]; then
    com="$WINEPREFIX/dosdevices/com7"
    export LC_TEST_PORT=COM7
    LC_TEST_CONTROL=$(winepath -w "$control" 2>/dev/null)
    export LC_TEST_CONTROL
else
    export LC_TEST_PORT=$link
    export LC_TEST_CONTROL=$control
fi
start_simulator

"$@" &
command=$!
while kill -0 "$command" 2>/dev/null; do
    if [ -e "$control/unplug" ]; then
        rm -f "$control/unplug" "$control/plugged"
        stop_simulator
        touch "$control/unplugged"
    fi
    if [ -e "$control/plug" ]; then
        rm -f "$control/plug" "$control/unplugged"
        start_simulator
        touch "$control/plugged"
    fi
    sleep 0.05
done
wait "$command"
