#!/usr/bin/env bash
# Builds the tool and runs every test: the Linux build's unit and end-to-end
# tests, then the steps that need extra packages (sanitizers and fuzzing,
# the Windows build under Wine, the release packages). Installs what it
# needs with apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --workflow --preset default

for step in tests/reliability/run-all.sh tests/windows/run-all.sh \
  tests/package/run-all.sh; do
  if [ -f "$step" ]; then
    echo "== $step"
    bash "$step"
  fi
done
