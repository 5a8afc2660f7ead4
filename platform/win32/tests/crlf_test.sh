#!/usr/bin/env bash
# Checks that each text file given ends every line with CR LF, as Windows' Notepads need:
#   crlf_test.sh FILE...
set -euo pipefail
status=0
for file in "$@"; do
    [ -s "$file" ] || { echo "FAILED: $file is missing or empty"; status=1; continue; }
    bare=$(grep -c $'[^\r]$\|^$' "$file" || true)
    if [ "$bare" -ne 0 ] || [ -n "$(tail -c 1 "$file")" ]; then
        echo "FAILED: $file has $bare lines without CR LF"
        status=1
    else
        echo "$file: CR LF throughout"
    fi
done
exit "$status"
