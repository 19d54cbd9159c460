# ./dev web [install | build | serve [--host ADDR] [--port N] | test]: the browser build in build-web/
# (Emscripten, its own CMake project app/web) and its page; with no word it builds and serves the
# page on http://127.0.0.1:8080/ (the server: web/serve.js). Sourced by ./dev, which gives say,
# ensure_packages and $JOBS; tools/dev/test.d/50-web.sh uses the functions with TWINCHOP_WEB_LIBRARY=1.

WEB_PACKAGES=(emscripten node-acorn chromium cmake make libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core)

web_install() {
  ensure_packages "${WEB_PACKAGES[@]}"
  command -v npm >/dev/null 2>&1 || ensure_packages npm
  say "npm ci in tests/web (playwright-core)"
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
}

# The toolchain and the test runner's browser are there (what ./dev web install brings).
web_ready() {
  command -v emcmake >/dev/null 2>&1 && command -v node >/dev/null 2>&1 && [ -x /usr/bin/chromium ] &&
    [ -d tests/web/node_modules/playwright-core ]
}

web_build() {
  command -v emcmake >/dev/null 2>&1 || { say "no Emscripten here: run ./dev web install"; return 1; }
  # Emscripten's JavaScript optimiser needs Debian's acorn.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  # A folder configured from another source tree (the browser's project has moved before) starts afresh.
  if [ -f build-web/CMakeCache.txt ] &&
     ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD/app/web" build-web/CMakeCache.txt; then
    rm -rf build-web
  fi
  if [ ! -f build-web/CMakeCache.txt ]; then
    emcmake cmake -S app/web -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build build-web -j "$JOBS"
}

web_serve() {
  say "the page: http://127.0.0.1:8080/ unless told otherwise (Ctrl-C stops it)"
  node web/serve.js --root build-web/site "$@"
}

web_test() {
  say "browser tests (headless Chromium, touch)"
  (cd tests/web && node --test --test-concurrency=1 .)
}

if [ -z "${TWINCHOP_WEB_LIBRARY:-}" ]; then
  case "${1:-}" in
    install) web_install ;;
    build) web_build ;;
    serve) shift; web_serve "$@" ;;
    test) web_build && web_test ;;
    '') web_build && web_serve ;;
    *) echo "usage: ./dev web [install | build | serve [--host ADDR] [--port N] | test]" >&2; exit 2 ;;
  esac
fi
