#!/usr/bin/env bash
# Runs a Windows program under Wine on an X server and in a Wine prefix of its own:
#   on_wine_display.sh PROGRAM [ARGS...]
# Wine keeps one keyboard focus and one set of windows per prefix, so a test that types into a
# window needs a prefix that nothing else uses. Xvfb picks a free display and writes its number
# once it accepts connections. With WINE_DPI set, the screen has that many dots per inch.
# Exits 77 (skipped) where Xvfb or Wine is missing.
set -uo pipefail
for tool in Xvfb wine wineboot wineserver; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export WINEPREFIX="$work/wine" WINEDEBUG=-all LC_ALL=C.UTF-8
cleanup() {
    wineserver -k 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
deadline=$((SECONDS + 30))
until [ -s "$work/display" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
        echo "FAILED: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
        exit 1
    fi
    sleep 0.05
done
export DISPLAY=":$(head -n 1 "$work/display")"
wineboot --init >/dev/null 2>&1
if [ -n "${WINE_DPI:-}" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$WINE_DPI" /f \
        >/dev/null 2>&1
fi
wineserver -w
wine "$@"
