#!/usr/bin/env bash
# A plain configure where a piece the tests or the benchmarks need is missing stops once, with
# one message that names the Debian package and the option that leaves them out: each piece
# hidden from CMake in turn, in a scratch build of this checkout.
#   missing_piece_test.sh SOURCE-DIR PLATFORM
set -uo pipefail
source_dir=$1 platform=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
# PACKAGE, then what the message must name.
while read -r package debian option; do
    cmake -S "$source_dir" -B "$scratch/$package" -G Ninja -DTOLMO_PLATFORM="$platform" \
        -DCMAKE_DISABLE_FIND_PACKAGE_$package=ON >"$scratch/$package.log" 2>&1 &&
        { echo "FAILED: configured without $package"; status=1; continue; }
    said=$(tr -s ' \n' ' ' <"$scratch/$package.log")
    for word in "sudo apt install $debian" "-D$option=OFF"; do
        if ! grep -qF -- "$word" <<<"$said"; then
            echo "FAILED: without $package, configuring does not say '$word': $said"
            status=1
        fi
    done
    errors=$(grep -c '^CMake Error' "$scratch/$package.log")
    [ "$errors" -eq 1 ] || { echo "FAILED: without $package, $errors errors"; status=1; }
done <<'END'
GTest libgtest-dev TOLMO_BUILD_TESTS
benchmark libbenchmark-dev TOLMO_BUILD_BENCH
X11 libx11-dev TOLMO_BUILD_BENCH
END
[ "$status" -eq 0 ] && echo "each missing piece named with its package and option"
exit "$status"
