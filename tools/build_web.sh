#!/usr/bin/env bash
# Builds the page that runs tirvo in a browser into build-web/page/ (index.html and
# what it loads), installing emscripten and the page's npm packages first.
# Usage: tools/build_web.sh [build-folder [cmake options...]]   (default folder: build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
shift || true
# librsvg2-bin: rsvg-convert, which draws the icons from web/page/icon.svg; zopfli, which deflates
# the WebAssembly.
bash tools/setup.sh emscripten librsvg2-bin zopfli
command -v npm >/dev/null || bash tools/setup.sh npm
# Debian's emscripten runs its JavaScript tools with node, which finds their modules here.
export NODE_PATH=/usr/share/nodejs

# The npm packages go into the build folder, so the source tree stays as it was cloned.
npm_dir="$PWD/$build/npm"
mkdir -p "$npm_dir"
if ! cmp -s web/package-lock.json "$npm_dir/package-lock.json" ||
  [ ! -d "$npm_dir/node_modules" ]; then
  cp web/package.json web/package-lock.json "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund)
fi

emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DTIRVO_BUILD_TESTS=OFF \
  -DTIRVO_WEB_PAGE=ON -DTIRVO_NPM_DIR="$npm_dir" "$@"
cmake --build "$build" -j "$(nproc)" --target page
echo "The page: $PWD/$build/page/index.html"
