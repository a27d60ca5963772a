#!/usr/bin/env bash
# Runs an installed or packed program on every transcript's input in tests/transcripts and
# compares what it writes with the transcript's output, byte for byte; the exit status must be 0.
# Usage: tools/check_transcripts.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
cd "$(dirname "$0")/.."
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT

for input in tests/transcripts/*.in; do
  name=$(basename "$input" .in)
  status=0
  "$program" <"$input" >"$actual" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "check_transcripts: $program: exit status $status on $name, expected 0" >&2
    exit 1
  fi
  if ! cmp "tests/transcripts/$name.out" "$actual"; then
    echo "check_transcripts: $program: output on $name differs from tests/transcripts/$name.out" >&2
    exit 1
  fi
done
echo "$program: every transcript in tests/transcripts matches"
