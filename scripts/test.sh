#!/usr/bin/env bash
# Builds vrenk (release) and runs the whole test suite. Arguments go to the configure
# step, for example -DVRENK_WERROR=ON (as CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release "$@" >/dev/null
cmake --build --preset release
ctest --preset release -j"$(nproc)"
