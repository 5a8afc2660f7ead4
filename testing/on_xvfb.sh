#!/usr/bin/env bash
# Runs a command on an X server of its own, with Qt's X11 platform (for a Qt program):
#   on_xvfb.sh COMMAND [ARGS...]
# Xvfb picks a free display and writes its number once it accepts connections, so no other
# server, and no other test's, is ever talked to. It never resets (-noreset): a server that
# resets when its last client leaves closes every client still connecting, as a program is
# while a test's xdotool, which has just looked for its window, leaves. Exits 77 (skipped)
# where Xvfb is missing.
set -uo pipefail
command -v Xvfb >/dev/null || { echo "skipped: no Xvfb"; exit 77; }

work=$(mktemp -d)
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
deadline=$((SECONDS + 30))
until [ -s "$work/display" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
        echo "FAILED: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb "$@"
