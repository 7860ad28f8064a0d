#!/usr/bin/env bash
# The full kill campaign: three writer processes increment one counter in batches through a
# relay that cuts lines mid-commit, while korvaline-server is killed with SIGKILL and restarted
# 60 times (KORVALINE_CAMPAIGN_KILLS overrides). Prints the acknowledged batches that were lost,
# the batches applied twice and those told "not saved" that had landed; all three must be 0.
# The same case runs with three kills in the suite.
#
# With --postgres-restarts the server runs on PostgreSQL and PostgreSQL is restarted instead,
# 60 times (the same variable overrides); it also prints the writers told "permission-denied"
# and "unauthenticated", which must be 0 as well. The suite runs it with three restarts.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${KORVALINE_BUILD_DIR:-$root/build}"
filter='*KilledAndCutServersLoseNoAcknowledgedCommitAndApplyNoneTwice*'
if [[ "${1:-}" == "--postgres-restarts" ]]; then
  filter='*PostgresRestartsUnderTheCommitCampaignRefuseNobodyAndLoseNothing*'
elif [[ $# -gt 0 ]]; then
  echo "usage: $0 [--postgres-restarts]" >&2
  exit 2
fi
ninja -C "$build" backend_tests cloud_store_writer korvaline-server >/dev/null
export KORVALINE_CAMPAIGN_KILLS="${KORVALINE_CAMPAIGN_KILLS:-60}"
QT_QPA_PLATFORM=offscreen "$build/tests/backend_tests" \
  --gtest_filter="$filter" | grep -E '^campaign:|^\[  (PASSED|FAILED) '
