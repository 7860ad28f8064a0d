#!/usr/bin/env bash
# Builds (installing what is missing) and starts the application on its embedded database.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KORVALINE_BUILD_DIR:-$(cd "$here/.." && pwd)/build}"
"$here/setup.sh" "$build"
exec "$build/bin/korvaline" "$@"
