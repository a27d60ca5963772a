#!/usr/bin/env bash
# Lints the manual page: mandoc -T lint must report nothing, down to its style messages, and man
# must render it through groff with every warning enabled (-ww) without a message.
# Needs mandoc and man-db (bash tools/setup.sh mandoc man-db).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh
page=doc/tirvo.1

mandoc -T lint -W style "$page"

messages=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$messages" ]; then
  printf '%s\n' "$messages" >&2
  fail "man -l $page renders with warnings"
fi
echo "$page: no messages from mandoc -T lint or groff -ww"
