#!/usr/bin/env bash
# Checks what a built tree installs: `cmake --install` into a scratch prefix, then the .tar.gz
# and the .deb that CPack makes; lintian must find no error and no warning in the .deb, which is
# installed with dpkg -i; the installed /usr/bin/tirvo runs every transcript in
# tests/transcripts, and dpkg -r removes the package again.
# Needs dpkg-dev, file and lintian (bash tools/setup.sh dpkg-dev file lintian); runs dpkg
# through sudo when not root. A tirvo package installed already is removed first only when it
# carries our maintainer (a stopped run's leftover); anyone else's makes the check refuse to run.
# Usage: tools/check_packages.sh [build-folder]   (default: build, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh
build=${1:-build}
[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build"
version=$(tirvo_version)
# As cmake/packaging.cmake gives it to the .deb.
maintainer=$(sed -n 's/^set(CPACK_PACKAGE_CONTACT "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$maintainer" ] || fail "$build/CPackConfig.cmake names no CPACK_PACKAGE_CONTACT"

scratch=$(mktemp -d)
installed_deb=false
clean_up() {
  if $installed_deb; then as_root dpkg -r tirvo >/dev/null || true; fi
  rm -rf "$scratch"
}
trap clean_up EXIT

# A failed standard output gives exit status 1 and one line on standard error.
check_write_failure() {
  local program=$1 status=0
  "$program" </dev/null >/dev/full 2>"$scratch/stderr" || status=$?
  [ "$status" -eq 1 ] || fail "$program: exit status $status with a full standard output, expected 1"
  [ "$(wc -l <"$scratch/stderr")" -eq 1 ] ||
    fail "$program: expected one line on standard error, got: $(cat "$scratch/stderr")"
}

# The files every Linux install has, under its prefix.
installed_files="./bin/tirvo ./share/doc/tirvo/changelog.gz ./share/doc/tirvo/copyright \
./share/man/man1/tirvo.1.gz "

echo "== doc/changelog"
changelog_version=$(dpkg-parsechangelog -l doc/changelog -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "doc/changelog's newest entry is $changelog_version, but project(VERSION) is $version"

echo "== cmake --install --prefix"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ "$(cd "$scratch/prefix" && find . -type f | sort | tr '\n' ' ')" = "$installed_files" ] ||
  fail "cmake --install should install $installed_files and nothing else"
# gzip -9n: the pages come back whole, and the header has neither a file name nor a time.
for page in man/man1/tirvo.1 doc/tirvo/changelog; do
  source=doc/$(basename "$page")
  installed=$scratch/prefix/share/$page.gz
  zcat "$installed" | cmp - "$source" || fail "share/$page.gz is not $source compressed"
  [ "$(od -A n -t x1 -j 3 -N 5 "$installed" | tr -d ' ')" = 0000000000 ] ||
    fail "share/$page.gz has a file name or a time stamp in its gzip header"
done
cmp doc/copyright "$scratch/prefix/share/doc/tirvo/copyright" ||
  fail "cmake --install did not install share/doc/tirvo/copyright"
bash tools/check_transcripts.sh "$scratch/prefix/bin/tirvo"

echo "== cpack"
rm -f "$build"/packages/tirvo*.deb "$build"/packages/tirvo*.tar.gz
cpack --config "$build/CPackConfig.cmake" -B "$build/packages"
deb="$build/packages/tirvo_${version}_$(dpkg --print-architecture).deb"
tgz="$build/packages/tirvo-$version-Linux.tar.gz"
[ -f "$deb" ] || fail "cpack made no $deb"
[ -f "$tgz" ] || fail "cpack made no $tgz"

echo "== $tgz"
tar -xzf "$tgz" -C "$scratch"
root="$scratch/tirvo-$version-Linux"
[ "$(cd "$root" && find . -type f | sort | tr '\n' ' ')" = "$installed_files" ] ||
  fail "$tgz should hold $installed_files and nothing else"
bash tools/check_transcripts.sh "$root/bin/tirvo"

echo "== $deb"
dpkg-deb --info "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tirvo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer is '$(field Maintainer)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)', expected utils"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture is '$(field Architecture)'"
# Computed by dpkg-shlibdeps: the C and C++ runtimes the program links, with versions.
for library in libc6 libstdc++6; do
  field Depends | tr ',' '\n' | grep -q "^ *$library (>= [^)]*)\$" ||
    fail "Depends '$(field Depends)' lacks a versioned $library"
done
[ "$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort | tr '\n' ' ')" = \
  "${installed_files//.\//./usr/}" ] ||
  fail "$deb should hold ${installed_files//.\//./usr/}and nothing else"

echo "== lintian $deb"
# Informational tags are shown, but only an error or a warning fails the check.
lintian --fail-on none --display-info --pedantic --display-experimental "$deb" \
  >"$scratch/lintian" 2>&1 || { cat "$scratch/lintian"; fail "lintian could not check $deb"; }
grep -E '^[A-Z]: ' "$scratch/lintian" || echo "no tags"
! grep -q '^[EW]: ' "$scratch/lintian" || fail "lintian finds errors or warnings in $deb"

if dpkg-query -W -f='${Status}' tirvo 2>/dev/null | grep -q 'install ok installed'; then
  # A run stopped between dpkg -i and dpkg -r leaves our own package behind; anything else
  # named tirvo is not ours to remove.
  [ "$(dpkg-query -W -f='${Maintainer}' tirvo)" = "$maintainer" ] ||
    fail "a tirvo package of someone else's is installed; remove it (dpkg -r tirvo) and run again"
  echo "removing the tirvo package an earlier run left installed"
  as_root dpkg -r tirvo
fi
as_root dpkg -i "$deb"
installed_deb=true
[ "$(command -v tirvo)" = /usr/bin/tirvo ] || fail "tirvo is not /usr/bin/tirvo after dpkg -i"
dpkg -L tirvo | grep -qx /usr/share/man/man1/tirvo.1.gz || fail "dpkg -L lists no manual page"
bash tools/check_transcripts.sh /usr/bin/tirvo
check_write_failure /usr/bin/tirvo
as_root dpkg -r tirvo
installed_deb=false
[ ! -e /usr/bin/tirvo ] || fail "/usr/bin/tirvo is still there after dpkg -r"
echo "dpkg -i, the installed program and dpkg -r: all good"
