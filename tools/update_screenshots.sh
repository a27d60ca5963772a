#!/usr/bin/env bash
# Copies the screenshots that the browser test took of the page, on a desktop and in a phone's
# 390x844 view, into doc/ for the README: doc/page.png and doc/page-phone.png.
# Usage: tools/update_screenshots.sh [build-folder]   (default: build-web, where
#   bash tools/build_web.sh && ctest --test-dir build-web   takes them)
set -euo pipefail
cd "$(dirname "$0")/.." && source tools/lib.sh
shots=${1:-build-web}/screenshots/chromium
for name in page page-phone; do
  [ -f "$shots/$name.png" ] ||
    fail "no $shots/$name.png: run the browser test first (ctest --test-dir ${1:-build-web})"
done
cp "$shots/page.png" doc/page.png
cp "$shots/page-phone.png" doc/page-phone.png
echo "doc/page.png and doc/page-phone.png copied from $shots"
