#!/usr/bin/env bash
# The program under a real X server of its own, driven by real input events:
#   1. start it, press START, see the frames change, press Escape, see them stop, close the
#      window, see the program end;
#   2. start it, press START, close the window while it animates, see the program end;
# and on the way, that the window carries the program's own icon.
# It runs on an X server of its own, which testing/on_xvfb.sh gives it:
#   on_xvfb.sh bash e2e_xvfb.sh TOLMO TEXTURE X11_WINDOW [--screenshot FILE]
# With --screenshot FILE it also saves a picture of the running program (for the README).
# Every step waits for what it expects with a generous deadline, so that a busy machine only
# makes it slower. Exits 77 (skipped) when xdotool or xwd are missing.
set -euo pipefail

tolmo=$(realpath "$1") texture=$(realpath "$2") x11_window=$(realpath "$3")
screenshot=""
[ "${4:-}" = "--screenshot" ] && screenshot=$5

for tool in xdotool xwd; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

work=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    [ -s "$work/tolmo.log" ] && sed 's/^/tolmo: /' "$work/tolmo.log" >&2
    exit 1
}

# within SECONDS COMMAND...: true as soon as COMMAND succeeds, false if it never does.
within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

cp "$texture" "$work/t128_1.bmp"

# The program's own window: found by its process, not by its title, which any other
# instance shares.
find_window() {
    window=$(xdotool search --all --pid "$app_pid" --onlyvisible --name '^Tolmo$' 2>/dev/null |
                 head -n 1) || true
    [ -n "$window" ]
}
start_program() {
    (cd "$work" && exec "$tolmo") >"$work/tolmo.log" 2>&1 &
    app_pid=$!
    within 30 find_window || fail "no window appeared"
    xdotool windowfocus --sync "$window"
    within 30 waiting_for_events || fail "the program does not wait for events"
}

# The picture area of the window, as the X server holds it.
picture() { xwd -silent -id "$window" | md5sum | cut -d' ' -f1; }
picture_differs_from() { [ "$(picture)" != "$1" ]; }
# The program's event loop waits for events: its main thread is blocked in poll (7) or ppoll
# (271), which the frame loop never is, since it only pauses and takes what is pending. Seen
# three looks in a row, so that a glance at a poll that returns at once does not count.
blocked_in_poll() {
    local call
    read -r call _ <"/proc/$app_pid/syscall" 2>/dev/null && { [ "$call" = 7 ] || [ "$call" = 271 ]; }
}
waiting_for_events() { blocked_in_poll && blocked_in_poll && blocked_in_poll; }

press_start() { xdotool mousemove --window "$window" 299 20 click 1; }

ended() {
    kill -0 "$app_pid" 2>/dev/null && return 1
    wait "$app_pid" || true
    app_pid=""
}

# 1: START, Escape, close.
start_program
# Taskbars show _NET_WM_ICON; without one of its own the window would get a generic glyph.
largest=$("$x11_window" icon-width "$window")
[ "$largest" -ge 64 ] || fail "the window's largest icon is $largest pixels wide"
idle=$(picture)
press_start
within 30 picture_differs_from "$idle" || fail "START showed nothing"
first=$(picture)
within 30 picture_differs_from "$first" || fail "the frames do not change"
if [ -n "$screenshot" ]; then
    xwd -silent -id "$window" -out "$work/shot.xwd"
    convert "xwd:$work/shot.xwd" "$screenshot"
fi
xdotool key Escape
# Back in the event loop, the frame loop has ended: what it showed last stays.
within 30 waiting_for_events || fail "the animation goes on after Escape"
stopped=$(picture)
within 30 waiting_for_events || fail "the program does not wait for events"
[ "$(picture)" = "$stopped" ] || fail "the frames go on after Escape"
[ "$stopped" != "$idle" ] || fail "the last frame did not stay"
"$x11_window" close "$window"
within 30 ended || fail "the program did not end when its window was closed"

# 2: close while animating.
start_program
idle=$(picture)
press_start
within 30 picture_differs_from "$idle" || fail "START showed nothing"
"$x11_window" close "$window"
within 30 ended || fail "the program did not end when closed while animating"

echo "end-to-end: passed"
