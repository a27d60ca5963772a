#!/usr/bin/env bash
# Builds the program and its tests and runs every test.
# Usage: tools/test.sh                                   in build, then the page and its browser
#                                                        tests in build-web, in Chromium,
#                                                        Firefox ESR and WebKitGTK
#        tools/test.sh build-folder [cmake options...]   in that folder, the page left out
# Each form installs what it needs where it is missing (tools/setup.sh, and tools/build_web.sh for
# the page): nothing is skipped.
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
# The engines the browser tests drive: chromium, firefox-esr, and WebKitGTK's WebKitWebDriver with
# the MiniBrowser of its library, on a virtual X server (xvfb); and poppler-utils: pdftotext,
# which reads the printed page back. tools/build_web.sh installs emscripten and the page's npm
# packages.
bash tools/setup.sh chromium firefox-esr webkit2gtk-driver xvfb poppler-utils
bash tools/build_web.sh build-web
ctest --test-dir build-web --output-on-failure -j "$(nproc)"
