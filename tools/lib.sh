# shellcheck shell=bash
# What the scripts in tools/ share. A script moves to the top of the source tree, then sources
# this file:  cd "$(dirname "$0")/.." && source tools/lib.sh

# Ends the script with a message on standard error, named after the script.
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  exit 1
}

# Runs a command as root: as it is when root already, otherwise through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# The version, from project(VERSION) in CMakeLists.txt, where it is written.
tirvo_version() {
  local version
  version=$(sed -n 's/^project(tirvo VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
  [ -n "$version" ] || fail "CMakeLists.txt has no project(tirvo VERSION ...)"
  echo "$version"
}
