#!/usr/bin/env bash
# Checks that includes point the way the layers allow:
#   base/      base/ only                 effect/, bitmap/  base/ and their own folder
#   platform/  base/, bitmap/ and itself  platform/NAME/    those, and its own folder only
#   app/       any layer but a platform's own folder, never testing/ or tests/
# that a toolkit (Qt, the Win32 API, Emscripten) is included only by the platform folder that
# is built on it (and the Win32 API by base/'s system texts and bitmap/'s file source too),
# that the plain layers reach no toolkit by a binding of their own either (a function declared
# extern "C", an Emscripten or Win32 import written out) nor carry a script (.js), and that
# nothing outside the tests' folders (tests/, platform/NAME/tests/) reaches into one. Every
# folder under platform/ is checked, whatever its name.
#   layers_test.sh [ROOT]   the tree at ROOT, this checkout where none is given
set -uo pipefail
cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" || exit 2

failed=0
fail() {
    echo "$1"
    failed=1
}
sources() { ls "$1"/*.h "$1"/*.cpp 2>/dev/null; }
# allowed FOLDER PATTERN: every project include in FOLDER must match PATTERN.
allowed() {
    local folder=$1 pattern=$2 line
    while IFS= read -r line; do
        fail "not allowed in $folder/: $line"
    done < <(sources "$folder" | xargs -r grep -HnE '^#include "' | grep -vE "#include \"($pattern)\"")
}
# The toolkits, by their headers.
toolkit_pattern='Q[A-Za-z]*|qt[a-z]*/.*|windows\.h|winuser\.h|commctrl\.h|emscripten(\.h|/.*)'
# toolkits FOLDER...: the toolkit headers the files in FOLDER include, one a line; base/'s
# windows_api.h is the Win32 API as the project includes it.
toolkits() {
    local folder
    for folder in "$@"; do sources "$folder"; done |
        xargs -r grep -hoE "^#include (<($toolkit_pattern)>|\"base/windows_api\.h\")" |
        sed -E 's/^#include [<"]//; s/[>"]$//; s/^Q.*|^qt.*/Qt/;
                s/^(windows|winuser|commctrl)\.h$|^base\/windows_api\.h$/Win32/;
                s/^emscripten.*/Emscripten/' | sort -u
}

allowed base 'base/[^/]*'
allowed effect '(base|effect)/[^/]*'
allowed bitmap '(base|bitmap)/[^/]*'
allowed platform '(base|bitmap|platform)/[^/]*'
allowed app '(base|effect|bitmap|platform|app)/[^/]*'
platforms=()
for dir in platform/*/; do
    name=$(basename "$dir")
    platforms+=("$name")
    allowed "platform/$name" "(base|bitmap|platform|platform/$name)/[^/]*"
done

# No toolkit in the plain layers; the Win32 API only where Windows' files and texts are read.
for folder in effect platform app; do
    while IFS= read -r kit; do fail "the toolkit $kit in $folder/"; done < <(toolkits "$folder")
done
for folder in base bitmap; do
    while IFS= read -r kit; do
        [ "$kit" = Win32 ] || fail "the toolkit $kit in $folder/"
    done < <(toolkits "$folder")
done
# Nor by hand: what a platform folder binds to its toolkit stays there. A file of the shared
# platform folder is that folder's, not its platforms'.
binding_pattern='extern[[:space:]]*"C"|EM_(JS|ASYNC_JS|ASM[A-Z_]*)\b|EMSCRIPTEN_KEEPALIVE|import_(module|name)|dll(im|ex)port|__(stdcall|cdecl)\b|\b(WINAPI|CALLBACK|APIENTRY)\b|GetProcAddress|LoadLibrary'
for folder in base effect bitmap platform app; do
    while IFS= read -r line; do
        fail "a binding written by hand in $folder/: $line"
    done < <(sources "$folder" | xargs -r grep -HnE "$binding_pattern")
    while IFS= read -r script; do
        fail "a script in $folder/: $script"
    done < <(find "$folder" -maxdepth 1 -type f \( -name '*.js' -o -name '*.mjs' \))
done
# Each toolkit belongs to one platform folder at most.
declare -A owner=()
for name in "${platforms[@]}"; do
    while IFS= read -r kit; do
        if [ -n "${owner[$kit]:-}" ]; then
            fail "the toolkit $kit in both platform/${owner[$kit]}/ and platform/$name/"
        fi
        owner[$kit]=$name
    done < <(toolkits "platform/$name")
done
# The shared platform files are the same on every system.
while IFS= read -r line; do
    fail "a system's own code in the shared platform files: $line"
done < <(sources platform | xargs -r grep -HnE '^#if.*(_WIN32|__linux__|__APPLE__|__EMSCRIPTEN__)')

while IFS= read -r line; do
    fail "reaches into tests/: $line"
done < <(find . -path ./.git -prune -o -path './build*' -prune -o -path '*/tests' -prune -o \
             -type f \( -name '*.h' -o -name '*.cpp' -o -name CMakeLists.txt \) -print |
             xargs grep -HnE '"tests/|/tests\b|\.\./tests' 2>/dev/null)

[ "$failed" -eq 0 ] && echo "layers: every include points the way the layers allow (platforms: ${platforms[*]})"
exit "$failed"
