#!/usr/bin/env bash
# A platform folder brings its workflow with it: each platform/NAME with a dev.sh, copied under
# another name in a scratch copy of the checkout, with only its own commands and its toolkit's
# name changed to match inside the copy, shows its commands in ./dev help, its CI steps among
# ./dev ci's, and its toolkit to the layer check, with no edit outside the folder.
#   platform_copy_test.sh SOURCE-DIR
set -uo pipefail
source_dir=$(cd "$1" && pwd)
copied=copied

# copy_one NAME: the check for platform/NAME, in a scratch copy of its own; fails with what
# the copy missed.
copy_one() {
    local name=$1 scratch command renamed kit example help ci steps step status
    scratch=$(mktemp -d)
    tar -C "$source_dir" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$scratch" -xf - ||
        return 1
    cd "$scratch" || return 1
    cp -r "platform/$name" "platform/$copied"
    local commands
    commands=$(bash -c 'DEV_COMMANDS=(); source "platform/'"$name"'/dev.sh"; echo "${DEV_COMMANDS[*]}"' \
               2>/dev/null)
    [ -n "$commands" ] || { echo "FAIL: platform/$name/dev.sh brings no commands"; return 1; }
    kit=$(sed -n 's/^name: *//p' "platform/$name/toolkit.txt")
    example=$(sed -n 's/^example: *//p' "platform/$name/toolkit.txt")
    # The copy's commands and functions take the copy's name, and so does its toolkit.
    for command in $commands; do
        renamed=$command-$copied
        sed -i -E "s/(^|[^a-z_-])$command([^a-z_-]|$)/\\1$renamed\\2/g;
                   s/dev_${command//-/_}\\b/dev_${renamed//-/_}/g" "platform/$copied/dev.sh"
    done
    sed -i -E "s/^name: .*/name: Copied$kit/" "platform/$copied/toolkit.txt"

    status=0
    help=$(./dev help)
    ci=$(./dev ci --steps)
    for command in $commands; do
        grep -qF "./dev $command-$copied" <<<"$help" ||
            { echo "FAIL: ./dev help does not list $command-$copied"; status=1; }
    done
    steps=$(bash -c 'DEV_CI_STEPS=(); source "platform/'"$name"'/dev.sh"; echo "${DEV_CI_STEPS[*]}"' 2>/dev/null)
    for step in $steps; do
        grep -qx "$step-$copied" <<<"$ci" ||
            { echo "FAIL: ./dev ci does not run $step-$copied"; status=1; }
    done
    printf '#include <%s>\n' "$example" >app/planted.h
    grep -qF "the toolkit Copied$kit in app/" <<<"$(bash tests/layers_test.sh .)" ||
        { echo "FAIL: the layer check does not know the copy's toolkit, Copied$kit"; status=1; }
    [ "$status" -eq 0 ] &&
        echo "platform/$copied, a copy of platform/$name, brings its commands, CI steps and toolkit"
    cd / && rm -rf "$scratch"
    return "$status"
}

status=0 count=0
for dev in "$source_dir"/platform/*/dev.sh; do
    [ -f "$dev" ] || continue
    copy_one "$(basename "$(dirname "$dev")")" || status=1
    count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "FAIL: no platform folder brings a dev.sh"; status=1; }
exit "$status"
