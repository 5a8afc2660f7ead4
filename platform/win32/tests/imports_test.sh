#!/usr/bin/env bash
# Checks that a Windows program imports only libraries that come with Windows itself:
#   imports_test.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump=$1 program=$2
system='^(kernel32|user32|gdi32|comctl32|msvcrt|advapi32|shell32|ole32)\.dll$'
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "FAILED: no imports read from $program"; exit 1; }
status=0
while IFS= read -r dll; do
    if ! grep -qiE "$system" <<<"$dll"; then
        echo "FAILED: $program needs $dll, which does not come with Windows"
        status=1
    fi
done <<<"$imports"
[ "$status" -eq 0 ] && echo "imports only: $(tr '\n' ' ' <<<"$imports")"
exit "$status"
