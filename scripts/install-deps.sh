#!/usr/bin/env bash
# Installs what building zt8dump needs beyond a compiler, CMake, Ninja and
# GoogleTest, with apt-get (Debian 12), only when missing: the header-only
# libraries CLI11 (command line) and nlohmann/json (JSON files), and any
# further packages named (see install-packages.sh for --with-recommends).
#
#   scripts/install-deps.sh [--with-recommends] [PACKAGE...]
set -euo pipefail
flags=()
if [ "${1:-}" = --with-recommends ]; then
  flags=(--with-recommends)
  shift
fi
exec bash "$(dirname "$0")/install-packages.sh" "${flags[@]}" libcli11-dev \
  nlohmann-json3-dev strace fuse3 libfuse3-dev pkg-config "$@"
