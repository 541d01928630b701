#!/usr/bin/env bash
# Installs what building zt8dump needs beyond a compiler, CMake, Ninja and
# GoogleTest, with apt-get (Debian 12), only when missing: the header-only
# libraries CLI11 (command line) and nlohmann/json (JSON files). Runs
# apt-get through sudo when not run as root.
set -euo pipefail

packages=(libcli11-dev nlohmann-json3-dev "$@")
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "== installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y -q --no-install-recommends \
  "${missing[@]}" </dev/null; then
  "${sudo[@]}" apt-get update -q </dev/null
  "${sudo[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}" </dev/null
fi
