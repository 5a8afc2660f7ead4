#!/usr/bin/env bash
# Checks that includes point the way the layers allow:
#   effect/    base/ only, no Qt          bitmap/   base/ only, no Qt
#   platform/  base/, bitmap/ and Qt      app/      any layer, never testing/ or tests/
# and that nothing outside tests/ reaches into it.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

failed=0
# allowed FOLDER PATTERN: every project include in FOLDER must match PATTERN.
allowed() {
    local folder=$1 pattern=$2 line
    while IFS= read -r line; do
        echo "not allowed in $folder/: $line"
        failed=1
    done < <(grep -HnE '^#include "' "$folder"/*.h "$folder"/*.cpp 2>/dev/null |
                 grep -vE "#include \"($pattern)/")
}
no_qt() {
    local folder=$1 line
    while IFS= read -r line; do
        echo "Qt in $folder/: $line"
        failed=1
    done < <(grep -HnE '^#include <Q' "$folder"/*.h "$folder"/*.cpp 2>/dev/null)
}

allowed effect 'base|effect'
allowed bitmap 'base|bitmap'
allowed platform 'base|bitmap|platform'
allowed app 'base|effect|bitmap|platform|app'
no_qt effect
no_qt bitmap
no_qt base

while IFS= read -r line; do
    echo "reaches into tests/: $line"
    failed=1
done < <(find . -path ./.git -prune -o -path './build*' -prune -o -path ./tests -prune -o \
             -type f \( -name '*.h' -o -name '*.cpp' -o -name CMakeLists.txt \) -print |
             xargs grep -HnE '"tests/|/tests\b|\.\./tests' 2>/dev/null)

[ "$failed" -eq 0 ] && echo "layers: every include points the way the layers allow"
exit "$failed"
