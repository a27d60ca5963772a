#!/usr/bin/env bash
# Measures what one calculation pass costs: instructions (callgrind) and write calls (strace),
# from the difference between a run of 110 passes and a run of 10 passes of layout "i"; and what
# a whole session of one such pass costs, start screen to exit, dynamic loader included, in
# instructions. The yardstick is bench/minimal_pass.c, the same passes in C with the C library's
# scanf and printf, built here with cc -O2 and measured alike. bench/session_cost.sh compares the
# session with the static build's.
# Usage: bench/pass_cost.sh [path/to/tirvo]    (needs valgrind, strace and a C compiler)
set -euo pipefail
program=$(realpath "${1:-$(dirname "$0")/../build/tirvo}")
for tool in valgrind strace "${CC:-cc}"; do
  command -v "$tool" >/dev/null || { echo "pass_cost.sh needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${CC:-cc}" -O2 -o "$work/minimal_pass" "$(dirname "$0")/minimal_pass.c"

passes() {  # $1 passes of 14/65, layout "i", tyre "0", then the closing
  for ((i = 1; i < $1; i++)); do printf '14 65 i 0 s\n'; done
  printf '14 65 i 0 n q\n'
}
passes 1 >"$work/1.in"
passes 10 >"$work/10.in"
passes 110 >"$work/110.in"

instructions() {  # $1 the input, $2 the program (default: tirvo)
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "${2:-$program}" <"$1" \
    >/dev/null 2>"$work/cg.log"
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
c10=$(instructions "$work/10.in" "$work/minimal_pass")
c110=$(instructions "$work/110.in" "$work/minimal_pass")
per_pass=$(((i110 - i10) / 100))
c_per_pass=$(((c110 - c10) / 100))
echo "instructions per pass: $per_pass"
echo "instructions per pass of bench/minimal_pass.c: $c_per_pass"
echo "ratio: $(awk -v t="$per_pass" -v c="$c_per_pass" 'BEGIN { printf "%.2f", t / c }')x"
echo "write calls per pass:  $(((w110 - w10) / 100))"
echo "instructions for a one-pass session: $i1"
