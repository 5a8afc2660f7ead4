#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own, with the Wine loader for its
# architecture (wine64, or wine for 32-bit programs):
#   in_wine_prefix.sh LOADER PROGRAM [ARGS...]
# Wine keeps one keyboard focus and one set of windows per prefix, so a test that types into a
# window needs a prefix that nothing else uses; the GUI tests run this on an X server of their
# own (on_xvfb.sh in_wine_prefix.sh LOADER PROGRAM). With WINE_DPI set, the screen has that
# many dots per inch. The prefix gets fonts-wine's Tahoma, the form's font, whatever fonts the
# machine has. Exits 77 (skipped) where Wine is missing.
set -uo pipefail
loader=$1
shift
for tool in "$loader" wineboot wineserver; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

work=$(mktemp -d)
export WINEPREFIX="$work/wine" WINEDEBUG=-all LC_ALL=C.UTF-8
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
wineboot --init >/dev/null 2>&1
cp /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null ||
    echo "no Tahoma from fonts-wine: the window tests will say so" >&2
if [ -n "${WINE_DPI:-}" ]; then
    "$loader" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$WINE_DPI" /f \
        >/dev/null 2>&1
fi
wineserver -w
"$loader" "$@"
