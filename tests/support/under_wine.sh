#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest. A program that finds Wine's background processes
# gone starts them again, and they inherit its output: through a pipe, ctest would wait for them to
# end, some twenty seconds a test. Through a file nobody waits.
out=$(mktemp)
wine "$@" >"$out" 2>&1
status=$?
cat "$out"
rm -f "$out"
exit $status
