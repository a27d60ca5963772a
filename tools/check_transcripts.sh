#!/usr/bin/env bash
# Runs an installed or packed program on every transcript's input in tests/transcripts and
# compares what it writes with the transcript's output, byte for byte, @TIRVO_VERSION@ read as
# the version; the exit status must be 0.
# Usage: tools/check_transcripts.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
cd "$(dirname "$0")/.."
source tools/lib.sh
version=$(tirvo_version)
actual=$(mktemp)
expected=$(mktemp)
trap 'rm -f "$actual" "$expected"' EXIT

for input in tests/transcripts/*.in; do
  name=$(basename "$input" .in)
  status=0
  "$program" <"$input" >"$actual" || status=$?
  [ "$status" -eq 0 ] || fail "$program: exit status $status on $name, expected 0"
  LC_ALL=C sed "s/@TIRVO_VERSION@/$version/" "tests/transcripts/$name.out" >"$expected"
  cmp "$expected" "$actual" ||
    fail "$program: output on $name differs from tests/transcripts/$name.out"
done
echo "$program: every transcript in tests/transcripts matches"
