# The web build and its browser tests, when the web toolchain is installed (./dev web install);
# otherwise said and skipped. Sourced by ./dev test.
TWINCHOP_WEB_LIBRARY=1 source tools/dev/web.sh
if web_ready; then
  web_build
  web_test
else
  say "web: skipped (needs emcc, /usr/bin/chromium and tests/web/node_modules: ./dev web install)"
fi
