# The platform in the browser, on Emscripten: its commands, which ./dev reads.
#   ./dev test-web     the page's tests: the plain layers' and the form's compiled to
#                      WebAssembly and run under Node.js, and the page in Chromium, Firefox
#                      and WebKit, served and opened from its folder
#   ./dev web [PORT]   build the page and serve it on 127.0.0.1 (default port 8000)
#   ./dev package-web  build the page and pack it as a zip; its path is printed last
#   ./dev bench-web    what the page costs per frame in Chromium and Firefox, against a plain
#                      page doing the same work; its time to START and to the first frame, and
#                      how fast it reads a large texture
DEV_COMMANDS+=(test-web web package-web bench-web)
DEV_CI_STEPS+=(test-web)


# The page: emscripten, and terser for its script. Its tests: GoogleTest's sources; chromium and firefox-esr, which the
# browser test drives with puppeteer-core from npm (tests/package-lock.json), and
# chromium-sandbox, the sandbox Chromium runs in for a user who may not make namespaces of
# their own (in a container or a chroot); and WebKit's WebDriver and MiniBrowser
# (webkit2gtk-driver), which shows its window on an Xvfb.
WEB_PACKAGES=(cmake ninja-build emscripten nodejs terser python3 zip)
WEB_TEST_PACKAGES=("${WEB_PACKAGES[@]}" googletest chromium chromium-sandbox firefox-esr webkit2gtk-driver xvfb xauth
    unzip)
# What the page may weigh at most, in bytes: its files, and the same gzipped as a server
# sends them.
PAGE_BUDGET=400000
PAGE_GZIPPED_BUDGET=110000


# build_web DIR [cmake options...]: the page (DIR/site), and with tests their programs, with
# Debian's emscripten. It finds its JavaScript modules where Debian's node-* packages keep
# them, also under a Node.js that is not Debian's. Its loader fetches the .wasm where Node.js
# has fetch(), which cannot take a path: the tests run in Node.js without it.
build_web() {
    install_missing "${WEB_PACKAGES[@]}"
    export NODE_PATH=/usr/share/nodejs
    local dir=$1
    shift
    emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLMO_BUILD_BENCH=OFF \
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" "$@"
    cmake --build "$dir"
}

# The page as handed out, in build-web-release, which packs its zip; prints the zip's path.
build_web_release() {
    build_web build-web-release -DTOLMO_BUILD_TESTS=OFF >&2
    echo "$PWD/build-web-release/tolmo-$(project_version build-web-release)-web.zip"
}

# browser_modules DIR: puppeteer-core, as tests/package-lock.json here pins it, in DIR/npm. Node.js
# from elsewhere than Debian brings its own npm.
browser_modules() {
    command -v npm >/dev/null || install_missing npm
    local npm_dir=$1/npm
    mkdir -p "$npm_dir"
    if ! cmp -s "$(here)"/tests/package-lock.json "$npm_dir/package-lock.json" ||
        [ ! -d "$npm_dir/node_modules" ]; then
        cp "$(here)"/tests/package.json "$(here)"/tests/package-lock.json "$npm_dir/"
        (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund)
    fi
}

# The page and its tests in build-web, warnings as errors, with puppeteer-core for the browser
# test.
build_web_tests() {
    install_missing "${WEB_TEST_PACKAGES[@]}"
    browser_modules build-web
    build_web build-web -DTOLMO_WERROR=ON -DTOLMO_GTEST_SOURCE_DIR=/usr/src/googletest \
        -Dgtest_disable_pthreads=ON -DTOLMO_WEB_NODE_MODULES="$PWD/build-web/npm/node_modules"
}


dev_test_web() {
    install_missing "${HOST_TEST_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
    mkdir -p build-web
    bmpsuite_references build-web
    export TOLMO_BMPSUITE_REFS="$PWD/build-web/bmpsuite-refs"
    build_web_tests
    local status=0 zip raw gzipped file
    run_tests build-web || status=$?
    # The page's zip as handed out, from this checkout and from a second one in another
    # folder: the same bytes, the same as the zip the tests opened, and within its budgets.
    zip=$(build_web_release)
    same_as_shipped "The page's zip" "$zip" 1 ./dev package-web || status=1
    if cmp -s "$zip" "build-web/$(basename "$zip")"; then
        echo "The page the tests opened is the page handed out"
    else
        failed "the page the tests opened is not the page handed out"
        status=1
    fi
    raw=0 gzipped=0
    while IFS= read -r file; do
        raw=$((raw + $(zipped_size "$zip" "$file")))
        gzipped=$((gzipped + $(zipped_size "$zip" "$file" gzip)))
    done < <(zipinfo -1 "$zip")
    within_budget "The page" "$raw" "$PAGE_BUDGET" || status=1
    within_budget "The page, gzipped" "$gzipped" "$PAGE_GZIPPED_BUDGET" || status=1
    exit "$status"
}

dev_web() {
    build_web build-web-release -DTOLMO_BUILD_TESTS=OFF
    local port=${1:-8000}
    echo "Tolmo is at http://127.0.0.1:$port/ ; Ctrl+C stops the server."
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web-release/site
}

dev_package_web() {
    build_web_release
}

dev_bench_web() {
    # The test build, whose fixture tool writes the relief the same-work page lights, into
    # a folder of the benchmark's own beside the tests'.
    build_web_tests
    local fixtures=build-web/bench-fixtures
    mkdir -p "$fixtures"
    node --no-experimental-fetch build-web/tests/platform/tolmo_web_fixtures.js assets/t128_1.bmp \
        "$fixtures" 1
    # Both pages on the same two cores.
    NODE_PATH="$PWD/build-web/npm/node_modules" taskset -c 0,1 node "$(here)"/bench/bench.mjs \
        build-web/site "$fixtures" "$(here)"/bench/page.html "$@"
}
