#!/usr/bin/env bash
# Builds everything (tests and benchmarks included, installing what is missing) and runs the
# whole test suite offscreen.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KORVALINE_BUILD_DIR:-$(cd "$here/.." && pwd)/build}"
"$here/setup.sh" "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
