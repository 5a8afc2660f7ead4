#!/usr/bin/env bash
# Checks that includes point the way the layers allow:
#   base/      base/ only                 effect/, bitmap/  base/ and their own folder
#   platform/  base/, bitmap/ and itself  platform/NAME/    those, and its own folder only
#   app/       any layer but a platform's own folder, never testing/ or tests/
# that a toolkit is included only by the platform folder that is built on it, and by the plain
# layers its folder names (each platform folder declares its toolkit in toolkit.txt),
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
# The toolkits, as each platform folder declares its own (toolkit.txt): its name, the headers
# that are it (an extended regular expression for what an #include <...> names), the project's
# headers that stand for it, and the plain layers that may include it too.
kits=()
declare -A kit_headers=() kit_project=() kit_also=()
# declared FILE KEY: the value of the line "KEY: value" in FILE.
declared() { sed -n "s/^$2: *//p" "$1" | head -n 1; }
for declaration in platform/*/toolkit.txt; do
    [ -f "$declaration" ] || continue
    kit=$(declared "$declaration" name)
    kits+=("$kit")
    kit_headers[$kit]=$(declared "$declaration" headers)
    kit_project[$kit]=$(declared "$declaration" "project headers")
    kit_also[$kit]=$(declared "$declaration" "also in")
done
# toolkits FOLDER...: the toolkits the files in FOLDER include, one a line.
toolkits() {
    local folder kit pattern list
    list=$(for folder in "$@"; do sources "$folder"; done)
    [ -n "$list" ] || return 0
    for kit in "${kits[@]}"; do
        pattern="<(${kit_headers[$kit]})>"
        [ -n "${kit_project[$kit]}" ] && pattern="$pattern|\"(${kit_project[$kit]})\""
        xargs -r grep -lE "^#include ($pattern)" <<<"$list" >/dev/null && echo "$kit"
    done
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

# No toolkit in the plain layers, but where a toolkit's folder names them (where Windows' files
# and texts are read).
for folder in base effect bitmap platform app; do
    while IFS= read -r kit; do
        [[ " ${kit_also[$kit]} " == *" $folder "* ]] || fail "the toolkit $kit in $folder/"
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
