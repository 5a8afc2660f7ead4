#!/usr/bin/env bash
# How the Windows builds run their test programs: under Wine's loader for their architecture,
#   wine_run.sh LOADER PROGRAM [ARGS...]
# Now and then (one start in several hundred, on a loaded machine) Wine ends a program
# before it has run, with a failure and no output at all; a test program always prints
# something first. Such a start, and only such a start, is made once more, and said so.
set -u
loader=$1
shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for attempt in 1 2; do
    "$loader" "$@" >"$output" 2>&1
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$output" ] || [ "$attempt" -eq 2 ]; then break; fi
    echo "wine_run.sh: Wine ended $1 with status $status before it printed anything;" \
        "starting it once more" >&2
done
cat "$output"
exit "$status"
