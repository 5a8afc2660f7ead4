#!/usr/bin/env bash
# Checks a Windows program file's header and manifest: the machine it is built for, the
# hardening flags, no time stamp, and a manifest naming its own architecture and Windows 10
# and 11 among the systems it supports; and that no folder of the build is written in it.
#   pe_test.sh OBJDUMP PROGRAM.exe ARCHITECTURE(x86_64|x86) SOURCE-DIR BUILD-DIR
set -euo pipefail
objdump=$1 program=$2 architecture=$3 source=$4 build=$5
fail() { echo "FAILED: $program: $*"; exit 1; }
header=$("$objdump" -p "$program")
case $architecture in
    x86_64) format=pei-x86-64 manifest=amd64 flags=(HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT) ;;
    x86) format=pei-i386 manifest=x86 flags=(DYNAMIC_BASE NX_COMPAT) ;;
    *) fail "no architecture $architecture" ;;
esac
grep -q "file format $format\$" <<<"$header" ||
    fail "not $format: $(grep 'file format' <<<"$header")"
for flag in "${flags[@]}" TERMINAL_SERVICE_AWARE; do
    grep -qE "^[[:space:]]+$flag\$" <<<"$header" || fail "no $flag"
done
grep -qE '^Time/Date[[:space:]]+Thu Jan  1 00:00:00 1970$' <<<"$header" ||
    fail "a time stamp in the header: $(grep '^Time/Date' <<<"$header")"
grep -qa "name=\"Tolmo\" version=\"[0-9.]*\" processorArchitecture=\"$manifest\"" "$program" ||
    fail "the manifest does not name $manifest"
grep -qa 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' "$program" ||
    fail "the manifest does not name Windows 10 and 11"
for folder in "$source" "$build"; do
    if grep -qaF "$folder" "$program"; then fail "it holds the build's folder $folder"; fi
done
echo "$program: $format, ${flags[*]} TERMINAL_SERVICE_AWARE, no time stamp, manifest for $manifest"
