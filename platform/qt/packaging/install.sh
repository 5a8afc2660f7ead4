#!/usr/bin/env bash
# Installs a build to a prefix and keeps a record there of what it wrote and which folders it
# made, so that the uninstall removes exactly that: the files, then each of those folders
# that is empty now. Each prefix keeps its own record, so installs to several prefixes are
# removed one by one.
#   install.sh install BUILD-DIR PREFIX
#   install.sh uninstall PREFIX
set -euo pipefail

record() { echo "$1/share/tolmo/installed-files.txt"; }

# cmake --install BUILD, leaving the list it writes into the build its owner's, so that an
# install run as root (with sudo) leaves nothing there that the owner's next install cannot
# write.
install_build() {
    local build=$1
    shift
    cmake --install "$build" "$@"
    chown --reference="$build" "$build"/install_manifest*.txt
}

case "${1:-}" in
    install)
        build=$2 prefix=$(realpath -m "$3")
        # The folders this install will make: those of a staged install that are not there yet.
        stage=$(mktemp -d)
        trap 'rm -rf "$stage"' EXIT
        DESTDIR="$stage" install_build "$build" --prefix "$prefix" >/dev/null
        made=()
        while IFS= read -r -d '' folder; do
            [ -d "${folder#"$stage"}" ] || made+=("${folder#"$stage"}")
        done < <(find "$stage$prefix" -mindepth 1 -type d -print0)
        # Folders above the prefix that it needs are made too.
        above=$prefix
        while [ ! -d "$above" ]; do
            made+=("$above")
            above=$(dirname "$above")
        done
        install_build "$build" --prefix "$prefix"
        {
            for folder in "${made[@]}"; do echo "d $folder"; done
            # CMake's list ends without a newline.
            while IFS= read -r file || [ -n "$file" ]; do echo "f $file"; done \
                <"$build/install_manifest.txt"
            echo "f $(record "$prefix")"
        } >"$(record "$prefix")"
        ;;
    uninstall)
        prefix=$(realpath -m "$2")
        list=$(record "$prefix")
        if [ ! -f "$list" ]; then
            echo "No record of an install in $prefix ($list is missing)." >&2
            exit 1
        fi
        mapfile -t lines <"$list"
        for line in "${lines[@]}"; do
            if [ "${line:0:2}" = "f " ]; then rm -fv -- "${line:2}"; fi
        done
        # The deepest first, so that a folder's own folders have gone before it is looked at.
        for line in "${lines[@]}"; do
            if [ "${line:0:2}" = "d " ]; then echo "${line:2}"; fi
        done | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2- |
            while IFS= read -r folder; do
                if [ -d "$folder" ]; then rmdir --ignore-fail-on-non-empty -v -- "$folder"; fi
            done
        ;;
    *)
        sed -n '2,/^set/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//' >&2
        exit 2
        ;;
esac
