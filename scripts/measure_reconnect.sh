#!/usr/bin/env bash
# Restarts a real korvaline-server under two signed-in clients and prints how long each took to
# write again, after the server was listening and after it went away. The argument is the number
# of restarts (3 when omitted).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KORVALINE_BUILD_DIR:-$(cd "$here/.." && pwd)/build}"
ninja -C "$build" reconnect_measure korvaline-scratch-server >/dev/null
"$build/bench/reconnect_measure" "${1:-3}"
