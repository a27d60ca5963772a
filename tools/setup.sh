#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any is missing, plus any named as arguments:
# locales holds the sources from which the terminal test makes its ISO 8859-1 and ISO 8859-9
# locales with localedef; strace fails one write of a run for it. Runs apt-get as root, through
# sudo when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh
packages=(cmake make g++ libgtest-dev python3 locales strace "$@")
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  "${missing[@]}" </dev/null
