# The platform on the Win32 API, for Windows: its commands, which ./dev reads.
# The programs are cross-built with MinGW-w64 and run under Wine.
#   ./dev test-windows the program and its tests cross-built for 64-bit and 32-bit Windows and
#                      run under Wine, the GUI tests on an X server of their own; each zip
#                      built again in another folder must come out the same
#   ./dev run-windows  build the 64-bit tolmo.exe, then run it under Wine on the sample texture
#   ./dev package-windows  build the Windows zips, 64-bit and 32-bit (tolmo.exe, the sample
#                      texture, a README and the licence), print their paths
#   ./dev bench-windows  what each tolmo.exe costs per frame under Wine, against a plain Win32
#                      program doing the same work
DEV_COMMANDS+=(test-windows run-windows package-windows bench-windows)
DEV_CI_STEPS+=(test-windows)

# The 32-bit programs run on Wine's 32-bit loader, wine32 from the i386 architecture.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine
    wine64 fonts-wine zip)
WINE32_PACKAGES=(wine32:i386)
WINDOWS_TEST_PACKAGES=(googletest xvfb xauth unzip)
# The benchmark's harness, a program of this machine: its X server, and the damage it counts.
WINE_BENCH_PACKAGES=(g++ libbenchmark-dev libx11-dev libxdamage-dev xvfb xauth xdotool)
# What a user downloads, at most, in bytes: each tolmo.exe and its zip.
declare -A WINDOWS_EXE_BUDGET=([x86_64]=400000 [x86]=480000)
declare -A WINDOWS_ZIP_BUDGET=([x86_64]=160000 [x86]=190000)

# Wine's 32-bit loader: the i386 architecture added to dpkg once, then wine32.
install_wine32() {
    dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed' &&
        return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        echo "Adding the i386 architecture, for Wine's 32-bit loader"
        "${sudo[@]}" dpkg --add-architecture i386
    fi
    install_missing "${WINE32_PACKAGES[@]}"
}

# The Windows architectures, by the name the zips give them: the toolchain file, the build
# folder, and the Wine loader that runs their programs.
WINDOWS_ARCHITECTURES=(x86_64 x86)
# windows_toolchain DIR ARCH: the toolchain option for a build of ARCH in DIR, given only where
# DIR is configured for the first time, as CMake reads a toolchain file only then.
windows_toolchain() {
    [ -f "$1/CMakeCache.txt" ] && return 0
    [ "$2" = x86_64 ] && echo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ||
        echo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
}
windows_loader() { [ "$1" = x86_64 ] && echo /usr/lib/wine/wine64 || echo /usr/lib/wine/wine; }
windows_build_dir() { [ "$1" = x86_64 ] && echo "build-windows${2:-}" ||
    echo "build-windows-x86${2:-}"; }

# Wine in a prefix of its own, quiet about what it does not do, and in a UTF-8 locale whatever
# the machine's, so that non-ASCII file names can be made; with fonts-wine's Tahoma, the form's
# font, whatever fonts the machine has.
use_wine() {
    export WINEPREFIX="$PWD/$1/wine" WINEDEBUG=-all LC_ALL=C.UTF-8
    mkdir -p "$1"
    wineboot --init >/dev/null 2>&1 || true
    cp /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}


# The Windows program as shipped, for ARCHITECTURE: a Release build of it alone, in
# build-windows-release (64-bit) or build-windows-x86-release, which packs its zip; prints the
# zip's path.
build_windows_release() {
    install_missing "${WINDOWS_PACKAGES[@]}"
    local dir
    dir=$(windows_build_dir "$1" -release)
    build "$dir" -DCMAKE_BUILD_TYPE=Release $(windows_toolchain "$dir" "$1") \
        -DTOLMO_BUILD_TESTS=OFF -DTOLMO_BUILD_BENCH=OFF >&2
    echo "$PWD/$dir/tolmo-$(project_version "$dir")-windows-$1.zip"
}


dev_test_windows() {
    install_missing "${HOST_TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" \
        "${WINDOWS_TEST_PACKAGES[@]}"
    bmpsuite_references build-windows
    export TOLMO_BMPSUITE_REFS="Z:$PWD/build-windows/bmpsuite-refs"
    install_wine32
    local status=0 architecture dir options zip unpacked dpi
    for architecture in "${WINDOWS_ARCHITECTURES[@]}"; do
        dir=$(windows_build_dir "$architecture")
        echo "== Windows, $architecture"
        options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLMO_WERROR=ON
            $(windows_toolchain "$dir" "$architecture")
            -DTOLMO_GTEST_SOURCE_DIR=/usr/src/googletest -DTOLMO_BUILD_BENCH=OFF)
        use_wine "$dir"
        build "$dir" "${options[@]}"
        # One Wine server for the prefix, up and booted before the tests start their
        # programs side by side, and kept until the last has ended: no program then starts
        # while a server starts or shuts down. The one that made the prefix has ended first.
        wineserver -w
        wineserver -p
        AT_EXIT=('wineserver -k 2>/dev/null || true')
        "$(windows_loader "$architecture")" wineboot
        # No display but for the GUI tests, which start an X server and a prefix of their own.
        DISPLAY= run_tests "$dir" || status=1
        wineserver -k
        # The zip as handed out, from this checkout and from a second one in another
        # folder: the same bytes, and within its budgets.
        zip=$(build_windows_release "$architecture")
        same_as_shipped "The $architecture zip" "$zip" 2 ./dev package-windows || status=1
        # The program as the zip hands it out, on denser screens: its resources, its layout
        # and its frames in exact blocks, its error boxes.
        unpacked=$dir/zip-unpacked
        rm -rf "$unpacked" && unzip -q "$zip" -d "$unpacked"
        for dpi in 144 192; do
            echo "The $architecture zip's tolmo.exe at $dpi dots per inch"
            quietly "the $architecture zip's tolmo.exe at $dpi dots per inch" \
                "$dir/zip-at-$dpi.log" env WINE_DPI=$dpi TOLMO_PROGRAM="Z:$PWD/$unpacked/tolmo/tolmo.exe" \
                bash testing/on_xvfb.sh bash "$(here)"/tests/in_wine_prefix.sh \
                "$(windows_loader "$architecture")" "$dir/tests/platform/tolmo_win32_gui_tests.exe" \
                '--gtest_filter=Win32Program*' || status=1
        done
        within_budget "tolmo.exe ($architecture)" "$(zipped_size "$zip" tolmo/tolmo.exe)" \
            "${WINDOWS_EXE_BUDGET[$architecture]}" || status=1
        within_budget "$(basename "$zip")" "$(stat -c %s "$zip")" \
            "${WINDOWS_ZIP_BUDGET[$architecture]}" || status=1
    done
    exit "$status"
}

dev_run_windows() {
    build_windows_release x86_64 >/dev/null
    use_wine build-windows-release
    cd assets
    exec "$(windows_loader x86_64)" ../build-windows-release/app/tolmo.exe
}

dev_package_windows() {
    local zips=() architecture
    for architecture in "${WINDOWS_ARCHITECTURES[@]}"; do
        zips+=("$(build_windows_release "$architecture")")
    done
    printf '%s\n' "${zips[@]}"
}

dev_bench_windows() {
    install_missing "${WINDOWS_PACKAGES[@]}" "${WINE_BENCH_PACKAGES[@]}"
    install_wine32
    # The harness runs on this machine (bench/host here): a build of the benchmarks alone.
    build build-wine-bench -DCMAKE_BUILD_TYPE=Release -DTOLMO_BUILD_APP=OFF \
        -DTOLMO_BUILD_TESTS=OFF
    local builds=() architecture dir harness
    harness=build-wine-bench/bench/platform-$(basename "$(here)")-bench-host/tolmo_wine_bench
    for architecture in "${WINDOWS_ARCHITECTURES[@]}"; do
        dir=$(windows_build_dir "$architecture" -bench)
        build "$dir" -DCMAKE_BUILD_TYPE=Release -DTOLMO_BUILD_TESTS=OFF \
            $(windows_toolchain "$dir" "$architecture")
        builds+=("$architecture:$PWD/$dir:$(windows_loader "$architecture")")
    done
    # Both architectures on the same two cores, each against its own peer.
    TOLMO_WINDOWS_BENCH="${builds[*]}" taskset -c 0,1 "$harness" "$@" |
        tee build-windows-bench/bench.txt
    ! grep -q "ERROR OCCURRED" build-windows-bench/bench.txt
}
