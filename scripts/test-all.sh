#!/usr/bin/env bash
# Builds the tool and runs every test: the Linux build's unit and end-to-end
# tests, then the steps that need extra packages (sanitizers and fuzzing,
# the Windows build under Wine, the release packages, the pages in a
# headless browser). Installs what it needs with apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --workflow --preset default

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
