#!/usr/bin/env bash
# Builds the packages of the last commit twice, each from its own clone in its own folder, and
# checks that the .deb, the .tar.gz and the static tarball (tools/make_static_tarball.sh) of the
# two builds are byte for byte the same. On a difference it names the package member and the file
# in it that differ. Changes not committed are not part of it: the check is about what a commit
# gives.
# Needs git, dpkg-dev and file (bash tools/setup.sh dpkg-dev file).
# Usage: tools/check_reproducible.sh [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh
options=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Clones the sources into $1/tirvo, builds them in $1/build and $1/build-static and makes the
# packages in $1/packages.
build_packages() {
  local folder=$1
  git clone -q . "$folder/tirvo"
  cmake -S "$folder/tirvo" -B "$folder/build" -DTIRVO_BUILD_TESTS=OFF "${options[@]}" >/dev/null
  cmake --build "$folder/build" -j "$(nproc)" >/dev/null
  cpack --config "$folder/build/CPackConfig.cmake" -B "$folder/packages" \
    >"$folder/cpack.log" 2>&1 || { cat "$folder/cpack.log" >&2; fail "cpack failed in $folder"; }
  bash "$folder/tirvo/tools/make_static_tarball.sh" "$folder/build-static" "$folder/packages" \
    "${options[@]}" >"$folder/static.log" 2>&1 ||
    { cat "$folder/static.log" >&2; fail "the static tarball failed in $folder"; }
}

# Prints what differs between two gzip-compressed tar files: the compressed stream alone, an
# entry's name, mode, owner, size or time, or a file's bytes.
describe_tar() {
  local first=$1 second=$2 where=$3 file
  mkdir -p "$where/1" "$where/2"
  zcat "$first" >"$where/1.tar"
  zcat "$second" >"$where/2.tar"
  if cmp -s "$where/1.tar" "$where/2.tar"; then
    echo "  the tar files are equal; only their gzip stream differs"
    return
  fi
  diff <(tar -tv --full-time -f "$where/1.tar") <(tar -tv --full-time -f "$where/2.tar") |
    sed 's/^/  entries: /' || true
  tar -xf "$where/1.tar" -C "$where/1"
  tar -xf "$where/2.tar" -C "$where/2"
  (cd "$where/1" && find . -type f) | sort | while read -r file; do
    if [ -f "$where/2/$file" ] && ! cmp -s "$where/1/$file" "$where/2/$file"; then
      echo "  the bytes of $file differ"
    fi
  done
}

# Prints which members of two .deb files (ar archives) differ, and inside them what.
describe_deb() {
  local first=$1 second=$2 where=$3 member
  mkdir -p "$where/1" "$where/2"
  (cd "$where/1" && ar x "$first")
  (cd "$where/2" && ar x "$second")
  diff <(ar tv "$first") <(ar tv "$second") | sed 's/^/  ar members: /' || true
  for member in $(ar t "$first"); do
    [ -f "$where/2/$member" ] || continue
    cmp -s "$where/1/$member" "$where/2/$member" && continue
    echo "  member $member differs"
    case $member in
      *.tar.gz) describe_tar "$where/1/$member" "$where/2/$member" "$where/$member" ;;
    esac
  done
}

echo "== building the packages twice, in $scratch/first and $scratch/the-second-build"
build_packages "$scratch/first"
build_packages "$scratch/the-second-build"

checked=0
different=()
for package in "$scratch"/first/packages/*.deb "$scratch"/first/packages/*.tar.gz; do
  [ -f "$package" ] || continue
  name=$(basename "$package")
  other="$scratch/the-second-build/packages/$name"
  if [ ! -f "$other" ]; then
    different+=("$name (the second build made none)")
    continue
  fi
  checked=$((checked + 1))
  if cmp "$package" "$other"; then
    echo "$name: the same bytes in both builds"
    continue
  fi
  different+=("$name")
  echo "$name differs between the two builds:" >&2
  case $name in
    *.deb) describe_deb "$package" "$other" "$scratch/differences/$name" >&2 ;;
    *.tar.gz) describe_tar "$package" "$other" "$scratch/differences/$name" >&2 ;;
  esac
done
[ ${#different[@]} -eq 0 ] || fail "not the same in both builds: ${different[*]}"
[ "$checked" -gt 0 ] || fail "cpack made no package"
