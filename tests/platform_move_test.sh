#!/usr/bin/env bash
# A platform is its folder: platform/NAME moved to a folder of another name in a scratch copy of
# the checkout, with only the paths and target names inside it changed to match, builds with
# TOLMO_PLATFORM naming the new folder, registers the same tests as this build, and passes
# them.
#   platform_move_test.sh SOURCE-DIR BUILD-DIR NAME [CMAKE OPTIONS...]
# BUILD-DIR is this build, of the platform NAME; the options are those it was configured with.
set -uo pipefail
source_dir=$1 build_dir=$2 name=$3
shift 3
moved=moved
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Readable by others, as a clone is: the install test reads the installer as another user.
chmod 755 "$scratch"

# The checkout as it stands, without its builds.
mkdir "$scratch/src"
tar -C "$source_dir" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$scratch/src" -xf - ||
    exit 1
mv "$scratch/src/platform/$name" "$scratch/src/platform/$moved" || exit 1
grep -rlE "platform/$name/|tolmo_platform_$name\b" "$scratch/src/platform/$moved" |
    xargs -r sed -i -E "s#platform/$name/#platform/$moved/#g; s#tolmo_platform_$name\b#tolmo_platform_$moved#g"
# What the build and the tests read; the documents and ./dev may name it.
if grep -rnE "platform/$name\b" "$scratch/src" --include=CMakeLists.txt --include='*.cmake' \
    --include='*.h' --include='*.cpp' --include='*.sh' --include='*.js' --include='*.mjs' --include='*.in'; then
    echo "FAIL: what the build reads still names platform/$name"
    exit 1
fi

# test_files BUILD COPY: the files in which BUILD registers its tests, copied to COPY, for ctest
# to list there: ctest writes its log into the build it lists, and this test runs in BUILD.
test_files() {
    (cd "$1" && find . -name CTestTestfile.cmake -print0) |
        (cd "$1" && xargs -0 cp --parents -t "$2")
}
registered() { ctest --test-dir "$1" -N | sed -nE 's/^ *Test +#[0-9]+: //p' | sort; }
# same_tests A B: whether the builds (or copies of their test files) A and B register the same
# tests; says how they differ.
same_tests() { diff <(registered "$1") <(registered "$2"); }

build=$scratch/build
cmake -S "$scratch/src" -B "$build" -G Ninja "$@" -DTOLMO_PLATFORM=$moved >"$scratch/configure.log" 2>&1 ||
    { tail -n 30 "$scratch/configure.log"; echo "FAIL: configuring platform/$moved"; exit 1; }
cmake --build "$build" >"$scratch/build.log" 2>&1 ||
    { grep -E -A5 'error|FAILED' "$scratch/build.log" | head -n 40; echo "FAIL: building platform/$moved"; exit 1; }
mkdir "$scratch/tests" "$scratch/tests-less"
test_files "$build_dir" "$scratch/tests"
# The comparison sees a build that lost a test: the same files less one registration.
test_files "$build_dir" "$scratch/tests-less"
lost=$(grep -rl '^add_test(' "$scratch/tests-less" | head -n 1)
sed -i '0,/^add_test(/{/^add_test(/d}' "$lost"
if same_tests "$scratch/tests" "$scratch/tests-less" >/dev/null; then
    echo "FAIL: the comparison of the registered tests misses a test lost in $lost"
    exit 1
fi
if ! same_tests "$scratch/tests" "$build"; then
    echo "FAIL: the tests registered differ (< platform/$name, > platform/$moved)"
    exit 1
fi
echo "platform/$moved registers the $(registered "$build" | wc -l) tests of platform/$name"
# All of them but this one, which would move the moved folder again.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E '^Layout\.PlatformFolderMoves$' ||
    { echo "FAIL: the tests of platform/$moved"; exit 1; }
