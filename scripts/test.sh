#!/usr/bin/env bash
# Builds everything (tests and benchmarks included, installing what is missing) and runs the
# whole test suite offscreen, then names the ten test executables that took the longest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KORVALINE_BUILD_DIR:-$(cd "$here/.." && pwd)/build}"
"$here/setup.sh" "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
ctest --output-on-failure --timeout 600 -j "$(nproc)" || status=$?

# CTest times each case; the cost that matters for the suite is each executable's sum.
log="$build/Testing/Temporary/LastTest.log"
if [[ -f "$log" ]]; then
  echo
  echo "Slowest test executables (seconds, summed over their cases):"
  awk '
    /^Command: "/ { split($0, quoted, "\""); n = split(quoted[2], path, "/"); exe = path[n] }
    /^Test time = / && exe != "" { total[exe] += $4; exe = "" }
    END { for (e in total) printf "%10.1f  %s\n", total[e], e }
  ' "$log" | sort -rn | head -10
fi
exit "$status"
