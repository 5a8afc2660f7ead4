#!/usr/bin/env bash
# Installs the build to a prefix of its own (one with a space in it) and as a package would,
# into a staging folder: the launcher entry must name the prefix installed to, the sample
# texture must be where the entry starts the program, the icons and the software-centre data
# must be in place, and both files must pass their validators; the entry is installed 0644
# whatever the umask and the mode the checkout gave its template.
#   install_test.sh BUILD-DIR APP-ID
# Then installs to two prefixes with platform/qt/packaging/install.sh and uninstalls both: each
# must be left as it was before, whatever the other install did, and each ends with one line
# saying how many files went where. (An install as root against
# the build's owner: root_install_test.sh.)
# Exits 77 (skipped) when desktop-file-validate or appstreamcli is missing.
set -euo pipefail
shopt -s extglob
build=$1 id=$2

for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# expect_line FILE LINE: FILE holds LINE exactly.
expect_line() { grep -qxF -- "$2" "$1" || fail "$1 has no line '$2': $(grep -E "^${2%%=*}=" "$1")"; }

check_installed() {  # ROOT PREFIX EXEC-LINE
    local root=$1 prefix=$2 exec=$3
    local entry="$root$prefix/share/applications/$id.desktop"
    local metainfo="$root$prefix/share/metainfo/$id.metainfo.xml"
    [ -f "$entry" ] || fail "no desktop entry at $entry"
    [ "$(stat -c %a "$entry")" = 644 ] || fail "$entry has mode $(stat -c %a "$entry"), not 644"
    expect_line "$entry" "$exec"
    expect_line "$entry" "Path=$prefix/share/tolmo"
    expect_line "$entry" "Icon=$id"
    [ -x "$root$prefix/bin/tolmo" ] || fail "no program at $root$prefix/bin/tolmo"
    [ -f "$root$prefix/share/tolmo/t128_1.bmp" ] || fail "no sample texture beside the entry's Path"
    for size in 16 22 24 32 48 64 128 256; do
        [ -f "$root$prefix/share/icons/hicolor/${size}x$size/apps/$id.png" ] ||
            fail "no ${size}x$size icon"
    done
    [ -f "$root$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
}

# For one user, with a space in the prefix: the entry quotes the program's path. The user's
# umask lets the group write, which the entry's mode must not follow.
prefix="$work/home/pre fix"
(umask 002 && cmake --install "$build" --prefix "$prefix" >/dev/null)
check_installed "" "$prefix" "Exec=\"$prefix/bin/tolmo\""

# As a package is built: staged under DESTDIR, naming the prefix it will have.
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/tolmo >/dev/null
check_installed "$work/stage" /opt/tolmo "Exec=/opt/tolmo/bin/tolmo"

# Two prefixes: one that is not there yet, and one with folders and a file of its own.
installer="$(dirname "$0")/../packaging/install.sh"
fresh="$work/home/user/.local"
shared="$work/usr/local"
mkdir -p "$shared/bin" "$shared/share/applications"
echo "another program" >"$shared/bin/other"
listing() { (cd "$work" && find . -path ./stage -prune -o -print | sort); }
before=$(listing)
# last_line_is WHAT SAID PATTERN: what WHAT printed, SAID, ends with a line that PATTERN (a
# bash pattern) matches.
last_line_is() {
    [[ "${2##*$'\n'}" == $3 ]] || fail "$1 did not end by saying how many files went where: $2"
}
said=$(bash "$installer" install "$build" "$fresh")
last_line_is "the install" "$said" "Installed +([0-9]) files to $fresh (the list: *)"
bash "$installer" install "$build" "$shared" >/dev/null
check_installed "" "$fresh" "Exec=$fresh/bin/tolmo"
said=$(bash "$installer" uninstall "$fresh")
last_line_is "the uninstall" "$said" "Removed +([0-9]) files and folders from $fresh"
[ -x "$shared/bin/tolmo" ] || fail "uninstalling one prefix removed the other's program"
bash "$installer" uninstall "$shared" >/dev/null
after=$(listing)
[ "$before" = "$after" ] ||
    fail "the uninstalls left the prefixes changed: $(diff <(echo "$before") <(echo "$after"))"
[ -f "$shared/bin/other" ] || fail "the uninstall removed a file it did not install"

echo "install: passed"
