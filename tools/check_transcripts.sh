#!/usr/bin/env bash
# Runs an installed or packed program on every transcript's input in tests/transcripts and
# compares what it writes with the transcript's output, byte for byte, as
# tests/write_transcripts.cmake writes it with the version filled in; the exit status must be 0.
# Usage: tools/check_transcripts.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
cd "$(dirname "$0")/.."
source tools/lib.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake -DSOURCE=tests/transcripts -DOUTPUT="$scratch/transcripts" -DVERSION="$(tirvo_version)" \
  -P tests/write_transcripts.cmake

for input in "$scratch"/transcripts/*.in; do
  name=$(basename "$input" .in)
  status=0
  "$program" <"$input" >"$scratch/actual" || status=$?
  [ "$status" -eq 0 ] || fail "$program: exit status $status on $name, expected 0"
  cmp "$scratch/transcripts/$name.out" "$scratch/actual" ||
    fail "$program: output on $name differs from tests/transcripts/$name.out"
done
echo "$program: every transcript in tests/transcripts matches"
