#!/usr/bin/env bash
# Builds the program and its tests and runs every test.
# Usage: tools/test.sh [build-folder [cmake options...]]   (default folder: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
bash tools/setup.sh
cmake -S . -B "$build" "$@"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
