#!/usr/bin/env bash
# Builds the tool and runs every test: the Linux build's unit and end-to-end
# tests, then the steps that need extra packages (sanitizers and fuzzing,
# the Windows build under Wine, the release packages, the pages in a
# headless browser), and the README's first command in a fresh Debian root
# (tests/package/fresh-root.sh). Installs what it needs with apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests
cmake --workflow --preset default

# The README's first command on a fresh machine, its reports against the
# build just made. Skipped (status 77, with the reason) only where a root
# cannot be made: not root, no mount namespace, no Debian archive.
echo "== tests/package/fresh-root.sh"
fresh=0
bash tests/package/fresh-root.sh --reference build || fresh=$?
if [ "$fresh" -eq 77 ]; then
  echo "== the fresh-root check was skipped (the line above says why)"
elif [ "$fresh" -ne 0 ]; then
  exit "$fresh"
fi

# The HTML export in a real browser, on the build just made.
echo "== tests/exports/run-all.sh"
bash tests/exports/run-all.sh build

for step in tests/reliability/run-all.sh tests/windows/run-all.sh \
  tests/package/run-all.sh tests/web/run-all.sh; do
  if [ -f "$step" ]; then
    echo "== $step"
    bash "$step"
  fi
done
