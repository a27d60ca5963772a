#!/usr/bin/env bash
# Builds the program linked fully statically (TIRVO_STATIC=ON) and packs it with its manual
# page, LICENSE and a README of its own (doc/README.static, which speaks of what the tarball holds
# rather than of the source tree) into OUTPUT/tirvo-<version>-linux-<machine>.tar.gz, which runs
# on any Linux of that machine whatever its C++ runtime. Then checks the packed program: no dynamic
# section, and every transcript in tests/transcripts byte for byte. Like the packages, the
# tarball is the same bytes for the same commit: every time stamp is SOURCE_DATE_EPOCH, by
# default the last commit's date.
# Needs file and binutils (bash tools/setup.sh file).
# Usage: tools/make_static_tarball.sh [build-folder [output-folder [cmake options...]]]
#        (defaults: build-static, out)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh
build=${1:-build-static}
output=${2:-out}
shift 2 || shift $#

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== static build in $build"
cmake -S . -B "$build" -DTIRVO_STATIC=ON -DTIRVO_BUILD_TESTS=OFF "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
name=tirvo-$(tirvo_version)-linux-$(uname -m)

# The program as cmake --install --strip leaves it, beside the plain manual page.
cmake --install "$build" --strip --prefix "$scratch/prefix" >/dev/null
mkdir "$scratch/$name"
cp "$scratch/prefix/bin/tirvo" doc/tirvo.1 LICENSE "$scratch/$name/"
cp doc/README.static "$scratch/$name/README"

# The packages' time, as cpack takes it.
epoch=$(cmake -DCPACK_TIRVO_SOURCE_DIR="$PWD" -P cmake/package_time.cmake)
[[ $epoch =~ ^[0-9]+$ ]] || fail "no SOURCE_DATE_EPOCH, and no commit to take the time of"
mkdir -p "$output"
tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
  --format=gnu -C "$scratch" -c "$name" | gzip -9n >"$output/$name.tar.gz"
echo "made $output/$name.tar.gz"

echo "== checking $output/$name.tar.gz"
mkdir "$scratch/unpacked"
tar -xzf "$output/$name.tar.gz" -C "$scratch/unpacked"
program=$scratch/unpacked/$name/tirvo
[ "$(cd "$scratch/unpacked/$name" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')" = \
  "./LICENSE ./README ./tirvo ./tirvo.1 " ] ||
  fail "$name.tar.gz should hold tirvo, tirvo.1, LICENSE and README and nothing else"
readelf -d "$program" | grep -q 'There is no dynamic section in this file' ||
  fail "$name/tirvo has a dynamic section: $(readelf -d "$program" | head -n 5)"
description=$(file -b "$program")
case $description in
  *"statically linked"*", stripped") echo "$name/tirvo: $description" ;;
  *) fail "$name/tirvo is not a stripped static program: $description" ;;
esac
bash tools/check_transcripts.sh "$program"
