#!/usr/bin/env bash
# The tests' X server (testing/on_xvfb.sh) outlives each of its clients: a client marks the
# root window and leaves, and the next one still sees the mark. A server that reset when its
# last client left would also close every client still connecting to it, as a test's program
# is while the test's xdotool, which has just looked for its window, leaves.
# Exits 77 (skipped) where Xvfb or xprop is missing.
set -uo pipefail
command -v xprop >/dev/null || { echo "skipped: no xprop"; exit 77; }
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(bash "$root/testing/on_xvfb.sh" bash -c \
          'xprop -root -f TOLMO_MARK 8s -set TOLMO_MARK kept && xprop -root TOLMO_MARK' 2>&1)
status=$?
[ "$status" -eq 77 ] && { echo "$out"; exit 77; }
if [ "$status" -ne 0 ] || ! grep -qF 'TOLMO_MARK(STRING) = "kept"' <<<"$out"; then
    echo "FAILED: the X server forgot what its last client left: $out"
    exit 1
fi
echo "on_xvfb: the X server outlives its clients"
