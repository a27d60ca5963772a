#!/usr/bin/env bash
# Measures what one calculation pass costs: instructions (callgrind) and write calls (strace),
# from the difference between a run of 110 passes and a run of 10 passes of layout "i"; and what
# a whole session of one such pass costs, start screen to exit, dynamic loader included, in
# instructions. bench/session_cost.sh compares that with the static build's.
# Usage: bench/pass_cost.sh [path/to/tirvo]    (needs valgrind and strace)
set -euo pipefail
program=$(realpath "${1:-$(dirname "$0")/../build/tirvo}")
for tool in valgrind strace; do
  command -v "$tool" >/dev/null || { echo "pass_cost.sh needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passes() {  # $1 passes of 14/65, layout "i", tyre "0", then the closing
  for ((i = 1; i < $1; i++)); do printf '14 65 i 0 s\n'; done
  printf '14 65 i 0 n q\n'
}
passes 1 >"$work/1.in"
passes 10 >"$work/10.in"
passes 110 >"$work/110.in"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$program" <"$1" >/dev/null 2>"$work/cg.log"
  sed -n 's/^summary: //p' "$work/cg.out"
}
writes() {
  strace -f -c -e trace=write -o "$work/st.out" "$program" <"$1" >/dev/null
  awk '$NF == "write" { print $4 }' "$work/st.out"
}

i1=$(instructions "$work/1.in")
i10=$(instructions "$work/10.in")
i110=$(instructions "$work/110.in")
w10=$(writes "$work/10.in")
w110=$(writes "$work/110.in")
echo "instructions per pass: $(((i110 - i10) / 100))"
echo "write calls per pass:  $(((w110 - w10) / 100))"
echo "instructions for a one-pass session: $i1"
