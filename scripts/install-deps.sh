#!/usr/bin/env bash
# Installs what building zt8dump needs, with apt-get (Debian 12, Ubuntu
# 24.04; as root, or through sudo), only what is missing: a C++20 compiler,
# CMake, Ninja and the header-only libraries CLI11 (command line) and
# nlohmann/json (JSON files). With --tests, also what the tests of a build
# with tests (the default preset) need and run, listed below. Any further
# packages named are installed too (see install-packages.sh for
# --with-recommends, which applies to those alone).
#
#   scripts/install-deps.sh [--tests] [--with-recommends] [PACKAGE...]
set -euo pipefail
here=$(dirname "$0")

tests=
if [ "${1:-}" = --tests ]; then
  tests=1
  shift
fi
flags=()
if [ "${1:-}" = --with-recommends ]; then
  flags=(--with-recommends)
  shift
fi

build=(g++ cmake ninja-build libcli11-dev nlohmann-json3-dev)

# The tests' own needs, package by package, with the programs they run (the
# unit tests, tests/*/CMakeLists.txt's tests, tests/e2e/*.sh,
# tests/exports/check_run.sh). The rest of what they run (bash, coreutils,
# grep, sed, diff and cmp, find, iconv) is on every Debian and Ubuntu.
test_packages=(
  libgtest-dev     # GoogleTest, for zt8tests
  python3          # the checkers and oracles (json, csv, cp932, pty)
  util-linux       # flock, setpriv, unshare (e2e cases)
  mount            # mount, umount (the e2e case on a small file system)
  strace           # the e2e cases that make one call fail
  mawk             # awk
  fuse3            # fusermount3, for the file system whose close fails
  libfuse3-dev     # ... which is built against libfuse3
  pkg-config       # ... found through pkg-config
)

packages=("${build[@]}")
[ -z "$tests" ] || packages+=("${test_packages[@]}")
if [ ${#flags[@]} -eq 0 ]; then
  exec bash "$here/install-packages.sh" "${packages[@]}" "$@"
fi
bash "$here/install-packages.sh" "${packages[@]}"
if [ $# -gt 0 ]; then
  bash "$here/install-packages.sh" "${flags[@]}" "$@"
fi
