#!/usr/bin/env bash
# Builds the program and its tests and runs every test.
# Usage: tools/test.sh                                   in build, then the page and its browser
#                                                        tests in build-web
#        tools/test.sh build-folder [cmake options...]   in that folder, the page left out
# The page is built by tools/build_web.sh. Outside CI that part is skipped, with a message, where
# emscripten or chromium is missing; in CI (CI set) it installs them.
set -euo pipefail
cd "$(dirname "$0")/.."
with_page=false
[ $# -eq 0 ] && with_page=true
build=${1:-build}
shift || true
bash tools/setup.sh
cmake -S . -B "$build" "$@"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

$with_page || exit 0
if [ -z "${CI:-}" ] && ! { command -v em++ && command -v chromium; } >/dev/null; then
  echo "SKIPPED: the web page and its browser test need emscripten and chromium" \
    "(bash tools/setup.sh emscripten chromium)"
  exit 0
fi
# The engines the browser tests drive: chromium, firefox-esr, and WebKitGTK's WebKitWebDriver with
# the MiniBrowser of its library, on a virtual X server (xvfb); and poppler-utils: pdftotext,
# which reads the printed page back.
bash tools/setup.sh chromium firefox-esr webkit2gtk-driver xvfb poppler-utils
bash tools/build_web.sh build-web
ctest --test-dir build-web --output-on-failure -j "$(nproc)"
