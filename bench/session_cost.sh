#!/usr/bin/env bash
# Builds the program twice, as usual and linked statically (TIRVO_STATIC=ON), and measures both
# with bench/pass_cost.sh: the cost of one pass of layout "i" and of a whole one-pass session,
# where the dynamic loader's work at start shows.
# Usage: bench/session_cost.sh [folder]   (default: build-bench; needs valgrind and strace)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build-bench}
for kind in default static; do
  option=OFF
  [ "$kind" = static ] && option=ON
  cmake -S . -B "$folder/$kind" -DTIRVO_BUILD_TESTS=OFF -DTIRVO_STATIC=$option >/dev/null
  cmake --build "$folder/$kind" -j "$(nproc)" --target tirvo >/dev/null
  echo "== $kind build"
  bash bench/pass_cost.sh "$folder/$kind/tirvo"
done
