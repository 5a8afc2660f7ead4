#!/usr/bin/env bash
# The program under a real X server, driven by real input events:
#   1. start it, press START, see the frames change, press Escape, see them stop, close the
#      window, see the program end;
#   2. start it, press START, close the window while it animates, see the program end.
# With --screenshot FILE it also saves a picture of the running program (for the README).
# Exits 77 (skipped) when Xvfb, xdotool or xwd are missing.
set -euo pipefail

tolmo=$(realpath "$1") texture=$(realpath "$2") close_window=$(realpath "$3")
screenshot=""
[ "${4:-}" = "--screenshot" ] && screenshot=$5

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# A display number of our own: Xvfb exits at once on one that is taken.
for number in $(seq 90 190); do
    Xvfb ":$number" -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$number"
    for _ in $(seq 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && break 2
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
done
[ -n "$xvfb_pid" ] || fail "no X server would start"

cp "$texture" "$work/t128_1.bmp"

start_program() {
    (cd "$work" && exec "$tolmo") >"$work/tolmo.log" 2>&1 &
    app_pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Tolmo$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window appeared"
    xdotool windowfocus --sync "$window"
}

# The picture area of the window, as the X server holds it.
picture() { xwd -silent -id "$window" | md5sum | cut -d' ' -f1; }

press_start() { xdotool mousemove --window "$window" 299 20 click 1; }

ends_within() {  # seconds
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid"; app_pid=""; return 0; }
        sleep 0.1
    done
    return 1
}

# 1: START, Escape, close.
start_program
idle=$(picture)
press_start
if [ -n "$screenshot" ]; then  # a few frames in, while the spot is near the middle
    sleep 0.25
    xwd -silent -id "$window" -out "$work/shot.xwd"
    convert "xwd:$work/shot.xwd" "$screenshot"
    sleep 0.35
else
    sleep 0.6
fi
first=$(picture)
sleep 0.4
second=$(picture)
[ "$first" != "$idle" ] || fail "START showed nothing"
[ "$first" != "$second" ] || fail "the frames do not change"
xdotool key Escape
sleep 0.3
stopped=$(picture)
sleep 0.5
[ "$(picture)" = "$stopped" ] || fail "the frames go on after Escape"
[ "$stopped" != "$idle" ] || fail "the last frame did not stay"
"$close_window" "$window"
ends_within 5 || fail "the program did not end when its window was closed"

# 2: close while animating.
start_program
press_start
sleep 0.5
"$close_window" "$window"
ends_within 5 || fail "the program did not end when closed while animating"

echo "end-to-end: passed"
