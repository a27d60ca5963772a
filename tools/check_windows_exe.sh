#!/usr/bin/env bash
# Checks that a cross-built tirvo.exe is a 64-bit Windows console program that imports only DLLs
# every Windows has, so a rider can start it with a double click.
# Needs file and the mingw-w64 binutils (bash tools/setup.sh file g++-mingw-w64-x86-64).
# Usage: tools/check_windows_exe.sh [executable]   (default: build-windows/tirvo.exe)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh
exe=${1:-build-windows/tirvo.exe}

description=$(file -b "$exe")
case $description in
  "PE32+ executable (console) x86-64"*) ;;
  *) fail "$exe is not a 64-bit Windows console executable: $description" ;;
esac

dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
[ -n "$dlls" ] || fail "$exe imports no DLL at all; objdump found no import table"
foreign=$(printf '%s\n' "$dlls" | grep -Eiv '^(kernel32|msvcrt|user32|advapi32|ws2_32|shell32|ole32|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' || true)
[ -z "$foreign" ] || fail "$exe needs DLLs that Windows does not ship: ${foreign//$'\n'/ }"
echo "$exe: $description; imports only ${dlls//$'\n'/ }"
