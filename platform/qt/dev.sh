# The platform on Qt 6, for Linux and other Unix systems: its commands, which ./dev reads.
#   ./dev run          build the program alone, then run it on the sample texture in assets/
#   ./dev test         build with warnings as errors, then run every test; then build the
#                      Debian package in two folders, which must come out the same
#   ./dev sanitize     the same tests, built with AddressSanitizer and UBSan
#   ./dev lint         the sources' format (clang-format), and clang-tidy's bug-prone and
#                      performance checks (.clang-tidy) on the product's code
#   ./dev bench        the benchmarks, those on screen under Xvfb; what the program costs per
#                      frame against a plain Qt program doing the same work
#   ./dev screenshot   redraw docs/screenshot.png from the running program under Xvfb
#   ./dev package      build the Debian package, check it with lintian, print its path
#   ./dev install [PREFIX]    build the program and install it to PREFIX (default ~/.local),
#                      with sudo where PREFIX is not yours to write
#   ./dev uninstall [PREFIX]  remove what ./dev install put in PREFIX (default ~/.local), and
#                      the folders it made there
DEV_COMMANDS+=(run test sanitize lint bench screenshot package install uninstall)
DEV_CI_STEPS+=(test lint sanitize)

# What the program needs, and what its tests and benchmarks add.
PROGRAM_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libxkbcommon-dev)
BUILD_PACKAGES=("${PROGRAM_PACKAGES[@]}" "${HOST_TEST_PACKAGES[@]}" libbenchmark-dev)
TEST_PACKAGES=(xvfb xauth xdotool x11-apps x11-utils libx11-dev libxdamage-dev desktop-file-utils appstream)
SCREENSHOT_PACKAGES=(imagemagick)
PACKAGE_PACKAGES=(dpkg-dev file lintian)
LINT_PACKAGES=(clang-format clang-tidy)
# The program as the Debian package holds it, stripped, at most, in bytes.
LINUX_PROGRAM_BUDGET=150000

# The Debian package, built in build-package, stripped and checked with lintian; prints its
# path last. Its files are dated as the release (the top entry of packaging/changelog), so that
# the same source gives the same package.
build_package() {
    install_missing "${PROGRAM_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    # What the package holds is readable by all and written by root, whatever the caller's
    # umask.
    umask 022
    rm -rf build-package
    # The release's time also for what the build dates: Qt's resource compiler stamps each file
    # it builds into the program.
    local released
    released=$(date -d "$(sed -n 's/^ -- .*  //p' packaging/changelog | head -n 1)" +%s)
    export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$released}
    build build-package -DCMAKE_BUILD_TYPE=Release -DTOLMO_PACKAGE=ON \
        -DTOLMO_BUILD_TESTS=OFF -DTOLMO_BUILD_BENCH=OFF >&2
    (cd build-package && cpack -G DEB >/dev/null)
    local deb
    deb=$(realpath build-package/tolmo_*.deb)
    # Its warning that it runs as root, which building a package needs, says nothing.
    lintian --fail-on error "$deb" 2>&1 |
        { grep -vF 'running with root privileges is not recommended!' || true; } >&2
    echo "$deb"
}


# dev_install_or_uninstall install|uninstall [PREFIX]
dev_install_or_uninstall() {
    local prefix existing sudo=()
    prefix=$(realpath -m "${2:-$HOME/.local}")
    # sudo where the prefix, or the nearest folder above it that is there, is not writable.
    existing=$prefix
    while [ ! -d "$existing" ]; do existing=$(dirname "$existing"); done
    [ -w "$existing" ] || sudo=(sudo)
    if [ "$1" = install ]; then
        install_missing "${PROGRAM_PACKAGES[@]}"
        mkdir -p build-install
        echo "Building the program (its output: build-install/build.log)"
        quietly "building the program" build-install/build.log build build-install \
            -DCMAKE_BUILD_TYPE=Release -DTOLMO_BUILD_TESTS=OFF -DTOLMO_BUILD_BENCH=OFF
        "${sudo[@]}" bash "$(here)"/packaging/install.sh install build-install "$prefix"
    else
        "${sudo[@]}" bash "$(here)"/packaging/install.sh uninstall "$prefix"
    fi
}
dev_install() { dev_install_or_uninstall install "$@"; }
dev_uninstall() { dev_install_or_uninstall uninstall "$@"; }

dev_run() {
    # The program alone: no tests, no benchmarks; it opens a window, so it needs a desktop.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "./dev run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
        echo "Tolmo opens a window: start ./dev run from a terminal in a desktop session." >&2
        exit 1
    fi
    install_missing "${PROGRAM_PACKAGES[@]}"
    build build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLMO_BUILD_TESTS=OFF \
        -DTOLMO_BUILD_BENCH=OFF
    cd assets
    exec ../build-run/app/tolmo
}

dev_test() {
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLMO_WERROR=ON
    local status=0 deb
    run_tests build || status=$?
    # The Debian package as handed out, from this checkout and from a second one in
    # another folder: the same bytes, and its program within its budget.
    echo "Building the Debian package as handed out, and again from a copy of the checkout"
    deb=$(build_package | tail -n 1)
    same_as_shipped "The Debian package" "$deb" 1 ./dev package || status=1
    within_budget "The program in the Debian package" \
        "$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/bin/tolmo | wc -c)" \
        "$LINUX_PROGRAM_BUDGET" || status=1
    exit "$status"
}

dev_sanitize() {
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLMO_WERROR=ON -DTOLMO_SANITIZE=ON \
        -DTOLMO_BUILD_BENCH=OFF
    run_tests build-sanitize
}

dev_lint() {
    # The format of every C++ file in the checkout; then clang-tidy on the product's code
    # (the layers and the platforms' own sources, not their tests, benchmarks or tools) as the
    # Linux build compiles it, in the tests' build.
    install_missing "${BUILD_PACKAGES[@]}" "${LINT_PACKAGES[@]}"
    local status=0
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror ||
        { status=1 && failed "the format of the files above"; }
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLMO_WERROR=ON >/dev/null
    # What it finds, without its commands and its counts of the warnings it left out.
    run-clang-tidy -p build -quiet "^$PWD/(app|base|bitmap|effect|platform(/[a-z0-9_]+)?)/[^/]+$" \
        >build/clang-tidy.log 2>&1 || { status=1 && failed "clang-tidy's checks"; }
    grep -vE '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings? generated\.$)' build/clang-tidy.log || true
    [ "$status" -eq 0 ] && echo "lint: the format and clang-tidy's checks pass"
    exit "$status"
}

dev_bench() {
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    # Timed as shipped: a Release build, as the package has it, on two cores; the
    # on-screen benchmarks that run in this process on the tests' X server (on_xvfb.sh),
    # the same-work one on one of its own. A benchmark that could not count frames fails.
    build build-bench -DCMAKE_BUILD_TYPE=Release -DTOLMO_BUILD_TESTS=OFF
    for program in build-bench/bench/tolmo_bench build-bench/bench/platform/tolmo_screen_bench; do
        taskset -c 0,1 bash testing/on_xvfb.sh "$program" "$@"
    done | tee build-bench/bench.txt
    ! grep -q "ERROR OCCURRED" build-bench/bench.txt
}

dev_screenshot() {
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    bash testing/on_xvfb.sh bash "$(here)"/tests/e2e_xvfb.sh build/app/tolmo assets/t128_1.bmp build/tests/platform/tolmo_x11_window \
        --screenshot docs/screenshot.png
}

dev_package() {
    build_package
}
