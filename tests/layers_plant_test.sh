#!/usr/bin/env bash
# The layer check catches what is planted in a scratch copy of the layers: each file below,
# alone, fails it with the complaint beside it, and the copy as it is passes. The plants are
# bindings, scripts and toolkits in the plain layers, and includes that point the wrong way:
# the shared platform folder or one platform into another platform's folder, a lower layer
# into a higher one.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$root"/{base,effect,bitmap,platform,app} "$scratch"/

check() { bash "$root/tests/layers_test.sh" "$scratch"; }

# For the plants that reach into a platform's folder: a header of one platform folder, and
# another platform folder, whichever the tree has.
header=$(cd "$scratch" && ls platform/*/*.h | head -n 1)
home=$(dirname "$header")
other=$(cd "$scratch" && ls -d platform/*/ | grep -vxF "$home/" | head -n 1)
other=${other%/}

failed=0
if ! out=$(check); then
    echo "FAIL: the copy as it is: $out"
    failed=1
fi
# FILE | what it holds | the complaint it must draw
plants=$(cat <<'PLANTS'
bitmap/planted.cpp|extern "C" double tolmo_page_file_size(const char* name);|a binding written by hand in bitmap/
app/planted.h|extern "C" {|a binding written by hand in app/
effect/planted.cpp|EM_JS(void, tolmo_planted, (), { console.log("hi"); });|a binding written by hand in effect/
platform/planted.cpp|__attribute__((import_module("env"), import_name("planted"))) int Planted();|a binding written by hand in platform/
base/planted.cpp|__declspec(dllimport) int __stdcall MessageBeep(unsigned type);|a binding written by hand in base/
bitmap/planted.h|using TBeep = int(WINAPI*)(unsigned); auto beep = GetProcAddress(LoadLibraryW(L"user32"), "MessageBeep");|a binding written by hand in bitmap/
bitmap/planted.js|mergeInto(LibraryManager.library, {});|a script in bitmap/
platform/planted.js|mergeInto(LibraryManager.library, {});|a script in platform/
effect/planted.cpp|#include "base/windows_api.h"|the toolkit Win32 in effect/
platform/planted.cpp|#include "HEADER"|not allowed in platform/:
OTHER/planted.cpp|#include "HEADER"|not allowed in OTHER/:
app/planted.cpp|#include "HEADER"|not allowed in app/:
effect/planted.h|#include "bitmap/bitmap.h"|not allowed in effect/:
base/planted.h|#include "effect/shading.h"|not allowed in base/:
bitmap/planted.cpp|#include "app/form1.h"|not allowed in bitmap/:
PLANTS
)
# And each toolkit a platform folder declares (toolkit.txt), by the header it gives as an
# example, whatever the folder is called.
for declaration in "$scratch"/platform/*/toolkit.txt; do
    [ -f "$declaration" ] || continue
    plants+=$'\n'"app/planted.h|#include <$(sed -n 's/^example: *//p' "$declaration")>|"
    plants+="the toolkit $(sed -n 's/^name: *//p' "$declaration") in app/"
done
while IFS='|' read -r file text complaint; do
    file=${file//OTHER/$other} text=${text//HEADER/$header} complaint=${complaint//OTHER/$other}
    printf '%s\n' "$text" >"$scratch/$file"
    if out=$(check); then
        echo "FAIL: $file passed the check: $text"
        failed=1
    elif ! grep -qF -- "$complaint" <<<"$out"; then
        echo "FAIL: $file drew another complaint than \"$complaint\": $out"
        failed=1
    fi
    rm "$scratch/$file"
done <<<"$plants"
[ "$failed" -eq 0 ] && echo "layers: every planted binding, script, toolkit and wrong-way include was caught"
exit "$failed"
