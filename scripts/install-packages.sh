#!/usr/bin/env bash
# Installs the Debian packages named that are missing, with apt-get (through
# sudo when not run as root); the one installer of the project's scripts.
#
#   scripts/install-packages.sh [--with-recommends] PACKAGE...
#
# Without --with-recommends a package comes without the packages Debian
# merely recommends (Wine and Chromium want theirs: fonts and libraries).
# The package lists are refreshed only when an install needs it.
set -euo pipefail

recommends=(--no-install-recommends)
if [ "${1:-}" = --with-recommends ]; then
  recommends=()
  shift
fi
missing=()
for package in "$@"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "== installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y -q "${recommends[@]}" "${missing[@]}" \
  </dev/null; then
  "${sudo[@]}" apt-get update -q </dev/null
  "${sudo[@]}" apt-get install -y -q "${recommends[@]}" "${missing[@]}" \
    </dev/null
fi
