#!/usr/bin/env bash
# Checks that includes point the way the layers allow:
#   effect/    base/ only                 bitmap/   base/ only
#   platform/  base/ and bitmap/          platform/qt/, platform/win32/  those, platform/ and
#                                                        their toolkit (Qt, the Win32 API)
#   app/       any layer but a platform's own folder, never testing/ or tests/
# that only the platforms' folders include a toolkit (bitmap/'s file source the Windows API),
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
# A toolkit's header: Qt's, or the Windows API's.
no_toolkit() {
    local folder=$1 line
    while IFS= read -r line; do
        echo "toolkit in $folder/: $line"
        failed=1
    done < <(grep -HnE '^#include <(Q|qt|windows\.h|winuser\.h)' "$folder"/*.h "$folder"/*.cpp \
                 2>/dev/null)
}

allowed effect 'base|effect'
allowed bitmap 'base|bitmap'
allowed platform 'base|bitmap|platform'
allowed platform/qt 'base|bitmap|platform'
allowed platform/win32 'base|bitmap|platform'
allowed app 'base|effect|bitmap|platform|app'
while IFS= read -r line; do
    echo "a platform's own part in app/: $line"
    failed=1
done < <(grep -HnE '^#include "platform/[^"]*/' app/*.h app/*.cpp 2>/dev/null)
for folder in effect base platform app; do no_toolkit "$folder"; done
# Each platform keeps to its own toolkit.
while IFS= read -r line; do
    echo "the Windows API in platform/qt/: $line"
    failed=1
done < <(grep -HnE '^#include <(windows\.h|winuser\.h)' platform/qt/*.h platform/qt/*.cpp 2>/dev/null)
while IFS= read -r line; do
    echo "Qt in platform/win32/: $line"
    failed=1
done < <(grep -HnE '^#include <(Q|qt)' platform/win32/*.h platform/win32/*.cpp 2>/dev/null)
# The file source reads files with the system's own calls, the Windows API's on Windows.
while IFS= read -r line; do
    echo "Qt in bitmap/: $line"
    failed=1
done < <(grep -HnE '^#include <Q' bitmap/*.h bitmap/*.cpp 2>/dev/null)

while IFS= read -r line; do
    echo "reaches into tests/: $line"
    failed=1
done < <(find . -path ./.git -prune -o -path './build*' -prune -o -path ./tests -prune -o \
             -type f \( -name '*.h' -o -name '*.cpp' -o -name CMakeLists.txt \) -print |
             xargs grep -HnE '"tests/|/tests\b|\.\./tests' 2>/dev/null)

[ "$failed" -eq 0 ] && echo "layers: every include points the way the layers allow"
exit "$failed"
