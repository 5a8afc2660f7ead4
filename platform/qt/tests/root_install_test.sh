#!/usr/bin/env bash
# The owner of a build against an install and an uninstall of it by root, as ./dev install
# runs platform/qt/packaging/install.sh with sudo for a prefix the owner cannot write. The owner
# (nobody, of a small build in a scratch folder) plants links to root's files and a FIFO in
# the build; the record is edited and a folder it lists is made a link. Root must touch only
# what it wrote: its files keep their owner, mode and bytes, the record lists only the prefix,
# and the uninstall removes nothing outside the prefix or through a link, says what it left,
# and removes the rest. Then the owner installs the same build, which root's install left as
# it was. Every file aimed at is the test's own.
#   root_install_test.sh
# Exits 77 (skipped) where it cannot be both: not root, or no user nobody.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "skipped: only root can install as root and as another user"; exit 77; }
id nobody >/dev/null 2>&1 || { echo "skipped: no user nobody"; exit 77; }

work=$(mktemp -d)
owner_loop=
# The owner's loop runs in a session of its own, so that it ends with all it started.
stop_owner_loop() {
    [ -z "$owner_loop" ] || kill -- "-$owner_loop" 2>/dev/null
    [ -z "$owner_loop" ] || wait "$owner_loop" 2>/dev/null || true
    owner_loop=
}
trap 'stop_owner_loop; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
as_owner() { "${owner[@]}" "$@"; }
# The installer as the owner can read it, wherever the checkout is.
chmod 755 "$work"
cp "$(dirname "$0")/../packaging/install.sh" "$work/install.sh"
installer=$work/install.sh

# The owner's build, of two files in two folders.
user=$work/user
mkdir -p "$user/source"
echo "texture" >"$user/source/t128_1.bmp"
cat >"$user/source/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.25)
project(tiny NONE)
install(FILES t128_1.bmp DESTINATION share/tolmo)
install(FILES t128_1.bmp DESTINATION share/tiny)
END
chown -R nobody:nogroup "$user"
as_owner cmake -S "$user/source" -B "$user/build" >/dev/null

# Root's own files, which no install may give away or write; and files and folders outside
# the prefix, which no uninstall may remove.
mkdir -m 700 "$work/root"
for name in a b c; do
    echo "root's $name" >"$work/root/$name"
    chmod 600 "$work/root/$name"
done
outside=$work/outside
mkdir -p "$outside/empty" "$outside/tiny"
echo "keep" >"$outside/keep"
echo "keep" >"$outside/tiny/t128_1.bmp"
expect_roots_files() {
    for name in a b c; do
        [ "$(stat -c '%U %a' "$work/root/$name")" = "root 600" ] ||
            fail "$1: root's $name is now $(stat -c '%U %a' "$work/root/$name")"
        [ "$(cat "$work/root/$name")" = "root's $name" ] || fail "$1: root's $name was written"
    done
}
# expect_record PREFIX: the record lists the prefix's own paths and the folders above it, no
# other.
expect_record() {
    local stray
    stray=$(grep -vE "^[fd] $1/" "$1/share/tolmo/installed-files.txt" | grep -vxF "d $1" || true)
    [ -z "$stray" ] || fail "the record of $1 lists what is not in it: $stray"
}

# Links from the build's lists to root's files.
as_owner ln -s "$work/root/a" "$user/build/install_manifest.txt"
as_owner ln -s "$work/root/b" "$user/build/install_manifest_planted.txt"
system=$work/system
bash "$installer" install "$user/build" "$system" >/dev/null || fail "install with planted links"
expect_roots_files "an install with links in the build"
expect_record "$system"
bash "$installer" uninstall "$system" >/dev/null || fail "uninstall after planted links"

# A FIFO where CMake writes its list, fed by the owner a path of root's.
as_owner rm -f "$user/build/install_manifest.txt"
as_owner mkfifo "$user/build/install_manifest.txt"
setsid "${owner[@]}" sh -c \
    'while :; do cat "$1" >/dev/null; printf "%s\n" "$2" >"$1"; done' sh \
    "$user/build/install_manifest.txt" "$work/root/c" </dev/null >/dev/null 2>&1 &
owner_loop=$!
bash "$installer" install "$user/build" "$system" >/dev/null || fail "install with a FIFO"
stop_owner_loop
expect_roots_files "an install with a FIFO in the build"
expect_record "$system"

# The record edited to list what lies outside the prefix, and a folder it lists made a link to
# a folder outside, which holds a file of the name the record lists.
{
    echo "f $outside/keep"
    echo "f $system/../outside/keep"
    echo "f $system/share/tiny/../../../outside/tiny/t128_1.bmp"
    echo "d $outside/empty"
    echo "d $system/../outside/empty"
} >>"$system/share/tolmo/installed-files.txt"
mv "$system/share/tiny" "$work/moved"
ln -s "$outside/tiny" "$system/share/tiny"
status=0
said=$(bash "$installer" uninstall "$system" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "an uninstall that left entries alone reported success: $said"
for left in "$outside/keep" "$outside/empty" "$outside/tiny/t128_1.bmp" "$work/root/c"; do
    [ -e "$left" ] || fail "the uninstall removed $left, outside its prefix: $said"
done
grep -q "Skipped $system/share/tiny/t128_1.bmp: $system/share/tiny is a link" <<<"$said" ||
    fail "the uninstall did not say it left the file behind the link: $said"
grep -q "Skipped $outside/keep: outside $system" <<<"$said" ||
    fail "the uninstall did not say it left a file outside the prefix: $said"
for gone in "$system/share/tolmo"; do
    [ ! -e "$gone" ] || fail "the uninstall did not finish: $gone is still there: $said"
done

# The owner's own install of the same build after root's.
as_owner bash "$installer" install "$user/build" "$user/home" >/dev/null ||
    fail "an install by the build's owner failed after one as root"
foreign=$(find "$user" ! -user nobody)
[ -z "$foreign" ] || fail "the install as root left files of root's in the build: $foreign"
echo "root install: passed"
