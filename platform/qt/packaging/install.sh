#!/usr/bin/env bash
# Installs a build to a prefix and keeps a record there of what it wrote and which folders it
# made, so that the uninstall removes exactly that: the files, then each of those folders
# that is empty now. Each prefix keeps its own record, so installs to several prefixes are
# removed one by one.
#   install.sh install BUILD-DIR PREFIX
#   install.sh uninstall PREFIX
# Run as root (with sudo) on a build of another user's, it writes nothing into the build and
# builds the record from what it installed itself: CMake's install runs as the build's owner
# into a staging folder, and root copies from there only plain files and folders, as root's.
set -euo pipefail

record() { echo "$1/share/tolmo/installed-files.txt"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

# as_owner BUILD COMMAND...: COMMAND as the owner of BUILD, where that is not who runs this.
as_owner() {
    local build=$1 owner group
    shift
    owner=$(stat -c %u "$build") group=$(stat -c %g "$build")
    if [ "$(id -u)" -eq 0 ] && [ "$owner" -ne 0 ]; then
        (cd / && setpriv --reuid="$owner" --regid="$group" --clear-groups --reset-env -- "$@")
    else
        "$@"
    fi
}

# staged_install BUILD PREFIX WORK: the files the build installs to PREFIX, as plain files and
# folders under WORK/tree (WORK/tree/PREFIX/...), staged by the build's owner in WORK/stage;
# CMake's output in WORK/cmake.log.
staged_install() {
    local build=$1 prefix=$2 work=$3 kind
    # The owner may pass through WORK, which only root may read, to the staging folder.
    chmod 711 "$work"
    mkdir "$work/stage"
    chown "$(stat -c %u:%g "$build")" "$work/stage"
    # CMake writes its own list into the build: the owner's file, made anew, so that no FIFO
    # left in its place holds the install up.
    as_owner "$build" sh -c 'rm -f -- "$1/install_manifest.txt" &&
        DESTDIR=$2 exec cmake --install "$1" --prefix "$3"' sh "$build" "$work/stage" "$prefix" \
        >"$work/cmake.log" 2>&1 || {
        tail -n 20 "$work/cmake.log" >&2
        fail "cmake --install $build"
    }
    # Handed over as an archive, so that nothing the owner does to the staging folder meanwhile
    # reaches what root reads; only plain files and folders are taken from it.
    as_owner "$build" tar -C "$work/stage" -cf - . >"$work/stage.tar" ||
        fail "the staged install could not be read"
    kind=$(tar -tvf "$work/stage.tar" | cut -c1 | sort -u | tr -d '\n')
    [[ $kind =~ ^[-d]+$ ]] || fail "the staged install holds more than files and folders ($kind)"
    mkdir "$work/tree"
    tar -C "$work/tree" -xf "$work/stage.tar" --no-same-owner --no-same-permissions
}

# inside PATH KIND: whether the record's PATH, taken as written, may be removed: under the
# prefix with no empty, "." or ".." part and through no link to a folder, or for a folder
# (KIND d) the prefix itself or a folder above it, which the install made where it was
# missing. Says why not.
inside() {
    local path=$1 kind=$2 rest part folder
    if [ "$kind" = d ] && [[ "$prefix/" == "$path/"* ]] && [[ $path == /* ]] && [[ $path != *//* ]]; then
        return 0
    fi
    case $path in
        "$prefix"/?*) ;;
        *) why="outside $prefix" && return 1 ;;
    esac
    rest=${path#"$prefix"/} folder=$prefix
    IFS=/ read -ra parts <<<"$rest"
    for part in "${parts[@]}"; do
        case $part in
            "" | . | ..) why="not a plain path" && return 1 ;;
        esac
    done
    for part in "${parts[@]:0:${#parts[@]}-1}"; do
        folder=$folder/$part
        if [ -L "$folder" ]; then why="$folder is a link" && return 1; fi
    done
    return 0
}

case "${1:-}" in
    install)
        [ $# -eq 3 ] || fail "install.sh install BUILD-DIR PREFIX"
        build=$(realpath "$2") prefix=$(realpath -m "$3")
        [ -f "$build/cmake_install.cmake" ] || fail "$build is no CMake build"
        work=$(mktemp -d)
        trap 'rm -rf "$work"' EXIT
        staged_install "$build" "$prefix" "$work"
        tree=$work/tree$prefix
        [ -d "$tree" ] || fail "the build installs nothing under $prefix"
        # The folders this install makes: those of the staged tree that are not there yet,
        # and those above the prefix that it needs.
        made=()
        above=$prefix
        while [ ! -d "$above" ]; do
            made=("$above" "${made[@]}")
            above=$(dirname "$above")
        done
        while IFS= read -r -d '' folder; do
            [ -d "$prefix/$folder" ] || made+=("$prefix/$folder")
        done < <(cd "$tree" && find . -mindepth 1 -type d -printf '%P\0' | sort -z)
        mapfile -d '' files < <(cd "$tree" && find . -type f -printf '%P\0' | sort -z)
        for name in "${made[@]}" "${files[@]}"; do
            [[ $name != *$'\n'* ]] || fail "a name with a line break: $name"
        done
        # Folders 0755, files 0644 or, where the build made them so, 0755: readable by all and
        # written by root, whatever the owner's umask.
        for folder in "${made[@]}"; do install -d -m 755 -- "$folder"; done
        for name in "${files[@]}"; do
            mode=644
            [ -x "$tree/$name" ] && mode=755
            install -m "$mode" -T -- "$tree/$name" "$prefix/$name"
        done
        mkdir -p "$(dirname "$(record "$prefix")")"
        {
            for folder in "${made[@]}"; do echo "d $folder"; done
            for name in "${files[@]}"; do echo "f $prefix/$name"; done
            echo "f $(record "$prefix")"
        } >"$(record "$prefix")"
        echo "Installed ${#files[@]} files to $prefix (the list: $(record "$prefix"))"
        ;;
    uninstall)
        [ $# -eq 2 ] || fail "install.sh uninstall PREFIX"
        prefix=$(realpath -m "$2")
        list=$(record "$prefix")
        [ -f "$list" ] || fail "no record of an install in $prefix ($list is missing)"
        mapfile -t lines <"$list"
        removed=0 skipped=0
        skip() {
            echo "Skipped $1: $2" >&2
            skipped=$((skipped + 1))
        }
        for line in "${lines[@]}"; do
            [ "${line:0:2}" = "f " ] || continue
            file=${line:2}
            if ! inside "$file" f; then
                skip "$file" "$why"
            elif [ -d "$file" ] && [ ! -L "$file" ]; then
                skip "$file" "a folder where the install wrote a file"
            elif [ -e "$file" ] || [ -L "$file" ]; then
                rm -f -- "$file" && removed=$((removed + 1))
            fi
        done
        # The deepest first, so that a folder's own folders have gone before it is looked at.
        while IFS= read -r folder; do
            if ! inside "$folder" d; then
                skip "$folder" "$why"
            elif [ -L "$folder" ]; then
                skip "$folder" "a link where the install made a folder"
            elif [ -d "$folder" ] && rmdir -- "$folder" 2>/dev/null; then
                removed=$((removed + 1))
            fi
        done < <(for line in "${lines[@]}"; do
            if [ "${line:0:2}" = "d " ]; then echo "${line:2}"; fi
        done | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-)
        echo "Removed $removed files and folders from $prefix"
        [ "$skipped" -eq 0 ] ||
            fail "$skipped entries of $list were left alone, as said above"
        ;;
    *)
        sed -n '2,/^set/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//' >&2
        exit 2
        ;;
esac
