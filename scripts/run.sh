#!/usr/bin/env bash
# Builds what the application needs (installing what is missing) and starts it on its embedded
# database. The program, its module and the account-link command only: the tests and benchmarks
# wait for scripts/test.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KORVALINE_BUILD_DIR:-$(cd "$here/.." && pwd)/build}"
"$here/setup.sh" "$build" korvaline korvaline_account_link
exec "$build/bin/korvaline" "$@"
